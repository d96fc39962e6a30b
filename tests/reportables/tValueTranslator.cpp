/*
 * Renders each kind of value as a short tagged text and hands out the optional extensions on
 * request. The translate methods pass a kind name and a lambda to answer, which builds the text,
 * widens it and then lets fail set any code configured for that kind. The extension objects call
 * answer on the translator that owns them, so its failOn and throwing settings govern them as
 * well.
 */
#include "tValueTranslator.h"

#include <cstdio>

namespace reportableTest {

namespace {}  // namespace

// The extensions only bind a reference to the translator here and do not call it, so passing *this
// during construction is fine.
tValueTranslator::tValueTranslator() : _emptyContainers(*this), _i64(*this), _time(*this) {}

// A kind missing from failOn leaves the status as it was. Since answer calls this after building
// the text, a configured error comes together with the full text.
void tValueTranslator::fail(const char* kind, tStatus2& status) const {
  const auto failure = failOn.find(kind);
  if (failure != failOn.end()) status.setCode(failure->second, "test", "tValueTranslator", 1);
}

nLUMO100::tObject* tValueTranslator::getExtension(const nLUMO100::tClass& extension, tStatus2& status) const {
  // Run for its side effects only; the returned text is dropped. A "lookup" entry in failOn sets
  // its code, yet the extension is still returned below.
  answer(
      "lookup",
      [&] {
        // getName gets a code of its own, so recording a lookup cannot change the status under
        // test.
        long dropped = 0;
        // Records the code as it stood on entry, before fail applies: a clean status gives a name
        // ending in "@0".
        if (recordLookups) lookups.push_back(extension.getName(dropped) + "@" + std::to_string(status.getCode()));
        return std::string();
      },
      status);
  // Classes are matched by the address of their static implementation record, not by name.
  const nLUMO100::tClassImplementation* asked = extension.getImplementation();
  if (offersEmptyContainers && asked == &nTOVAL100::iReportableTranslatorForEmptyContainers::___myClassImplementation) {
    // The method is const but must return a non-const pointer. The object is a member of the
    // translator, so the caller must not delete it.
    return const_cast<tEmptyContainers*>(&_emptyContainers);
  }
  if (offersI64 && asked == &nTOVAL100::iReportableTranslatorForI64::___myClassImplementation) {
    return const_cast<tI64*>(&_i64);
  }
  if (offersTime && asked == &nTOVAL100::iReportableTranslatorTimeAbsolute::___myClassImplementation) {
    return const_cast<tTime*>(&_time);
  }
  return nullptr;
}

std::wstring tValueTranslator::translateF64(nLUMO100::f64 value, tStatus2& status) const {
  return answer(
      "f64",
      [&] {
        char text[64];
        // %g keeps six significant digits: 0.5 gives "f64:0.5", but 1234567 gives
        // "f64:1.23457e+06".
        std::snprintf(text, sizeof text, "f64:%g", value);
        return std::string(text);
      },
      status);
}
std::wstring tValueTranslator::translateU32(nLUMO100::u32 value, tStatus2& status) const {
  return answer(
      "u32", [&] { return std::string("u32:" + std::to_string(value)); }, status);
}
std::wstring tValueTranslator::translateU64(const nLUMO100::u64& value, tStatus2& status) const {
  return answer(
      "u64", [&] { return std::string("u64:" + std::to_string(value)); }, status);
}
std::wstring tValueTranslator::translateWString(const std::wstring& value, tStatus2& status) const {
  // Each wide character is narrowed to one char and widened again in answer, so ASCII text comes
  // back unchanged.
  return answer(
      "wstring", [&] { return std::string("ws:" + std::string(value.begin(), value.end())); }, status);
}
std::wstring tValueTranslator::translateI32(nLUMO100::i32 value, tStatus2& status) const {
  return answer(
      "i32", [&] { return std::string("i32:" + std::to_string(value)); }, status);
}
std::wstring tValueTranslator::translateBoolean(bool value, tStatus2& status) const {
  return answer(
      "bool", [&] { return std::string(value ? "true" : "false"); }, status);
}
std::wstring tValueTranslator::getValueSeparator(tStatus2& status) const {
  return answer(
      "sep", [&] { return separator; }, status);
}
std::wstring tValueTranslator::translateUsageType(long usageType, tStatus2& status) const {
  return answer(
      "usage", [&] { return std::string("usage:" + std::to_string(usageType)); }, status);
}
std::wstring tValueTranslator::getItemSeparator(tStatus2& status) const {
  return answer(
      "item", [&] { return std::string("\n"); }, status);
}
std::wstring tValueTranslator::getValuePrefix(tStatus2& status) const {
  return answer(
      "prefix", [&] { return std::string("P "); }, status);
}
std::wstring tValueTranslator::getRangeSeparator(tStatus2& status) const {
  return answer(
      "range", [&] { return std::string(".."); }, status);
}
void tValueTranslator::appendTitle(std::wstring& text, tStatus2& status) const {
  const std::wstring title = answer(
      "title", [&] { return std::string("T "); }, status);
  // The append may need memory after the title was built. If it fails, text keeps its former
  // content, and the 3 in the location tells this step from the 2 that answer sets.
  try {
    text += title;
  } catch (const std::bad_alloc&) {
    status.setCode(-50352, "test", "tValueTranslator", 3);
  }
}
std::wstring tValueTranslator::translateGUID(const nLUMO100::tGUID& value, tStatus2& status) const {
  return answer(
      "guid",
      [&] {
        char text[64];
        // %x does not pad, so words 1, 2, 3, 4 give "guid:1-2-3-4". Four full words need 40
        // characters, well within the buffer.
        std::snprintf(text, sizeof text, "guid:%x-%x-%x-%x", static_cast<unsigned>(value.getWord(0)),
                      static_cast<unsigned>(value.getWord(1)), static_cast<unsigned>(value.getWord(2)),
                      static_cast<unsigned>(value.getWord(3)));
        return std::string(text);
      },
      status);
}
std::wstring tValueTranslator::translatePropertyID(long propertyID, tStatus2& status) const {
  // The empty text also goes through answer, so failOn and the throwing sets still apply to it.
  if (emptyTexts.count(propertyID) != 0)
    return answer(
        "property", [&] { return std::string(""); }, status);
  return answer(
      "property", [&] { return std::string("prop:" + std::to_string(propertyID)); }, status);
}
std::wstring tValueTranslator::translateEnumValue(long propertyID, long value, tStatus2& status) const {
  // Looks up the value, not the property: with 7 in emptyTexts, (3, 7) renders empty while (7, 3)
  // gives "enum:7=3".
  if (emptyTexts.count(value) != 0)
    return answer(
        "enum", [&] { return std::string(""); }, status);
  return answer(
      "enum", [&] { return std::string("enum:" + std::to_string(propertyID) + "=" + std::to_string(value)); }, status);
}

std::wstring tValueTranslator::tEmptyContainers::translateEmptyContainer(tStatus2& status) const {
  return _owner.answer(
      "empty", [&] { return std::string("(none)"); }, status);
}
std::wstring tValueTranslator::tI64::translateI64(const nLUMO100::i64& value, tStatus2& status) const {
  return _owner.answer(
      "i64", [&] { return std::string("i64:" + std::to_string(value)); }, status);
}
std::wstring tValueTranslator::tTime::translateTimeAbsolute(const tSSTimeAbsolute& value, tStatus2& status) const {
  // The part after the dot is the fraction field as stored, not decimal digits of a second.
  return _owner.answer(
      "time", [&] { return "time:" + std::to_string(value.seconds) + "." + std::to_string(value.fraction); }, status);
}

}  // namespace reportableTest
