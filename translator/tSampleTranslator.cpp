/*
 * Renders the values, names and separators of a report as English text, with no state of its own.
 * Numbers go through the local format helper; names come from switches that fall back to the
 * number. getExtension answers for the three extension interfaces with this same object, and
 * ___CPPKRLDynamicCast yields the pointer to the base that matches a class ID. No method sets the
 * status, so an unknown number shows only in the returned text.
 */
#include "tSampleTranslator.h"

#include <cwchar>

namespace tovaluExample {

using nTOVAL100::tStatus2;

namespace {

// printf-style text of at most 63 characters.
template <typename... tArguments>
std::wstring format(const wchar_t* pattern, tArguments... arguments) {
  wchar_t buffer[64];
  // Unlike snprintf, swprintf returns a negative value when the text and its terminator do not
  // fit, so a text that is too long comes back empty, not cut.
  const int length = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], pattern, arguments...);
  return length < 0 ? std::wstring() : std::wstring(buffer);
}

}  // namespace

nLUMO100::tObject* tSampleTranslator::getExtension(const nLUMO100::tClass& extension, tStatus2&) const {
  // The method is const but has to return a non-const tObject. The result is this translator
  // itself, not a new object, so it is valid only as long as the translator lives.
  auto* self = const_cast<tSampleTranslator*>(this);
  if (extension == iReportableTranslatorForEmptyContainers::staticGetClass() ||
      extension == iReportableTranslatorForI64::staticGetClass() ||
      extension == iReportableTranslatorTimeAbsolute::staticGetClass()) {
    return self;
  }
  return nullptr;
}

// %g keeps six significant digits: 1234567.0 is shown as 1.23457e+06.
std::wstring tSampleTranslator::translateF64(nLUMO100::f64 value, tStatus2&) const { return format(L"%g", value); }
std::wstring tSampleTranslator::translateU32(nLUMO100::u32 value, tStatus2&) const {
  // The cast makes the argument match %lu whatever type u32 is; a mismatch in a variadic call is
  // undefined behaviour. The other integer methods cast for the same reason.
  return format(L"%lu", static_cast<unsigned long>(value));
}
std::wstring tSampleTranslator::translateU64(const nLUMO100::u64& value, tStatus2&) const {
  return format(L"%llu", static_cast<unsigned long long>(value));
}
std::wstring tSampleTranslator::translateWString(const std::wstring& value, tStatus2&) const {
  return L"\"" + value + L"\"";
}
std::wstring tSampleTranslator::translateI32(nLUMO100::i32 value, tStatus2&) const {
  return format(L"%ld", static_cast<long>(value));
}
std::wstring tSampleTranslator::translateBoolean(bool value, tStatus2&) const { return value ? L"yes" : L"no"; }
std::wstring tSampleTranslator::getValueSeparator(tStatus2&) const { return L", "; }

std::wstring tSampleTranslator::translateUsageType(long usageType, tStatus2&) const {
  switch (usageType) {
    case kMeasurementFailed: return L"Measurement failed";
    case kChannel: return L"Channel";
    case kDevice: return L"Device";
    case kMeasuredValue: return L"Measured value";
    case kAllowedRange: return L"Allowed range";
    case kSetting: return L"Setting";
    case kStartedAt: return L"Started at";
    case kSampleCount: return L"Sample count";
    case kFileOffset: return L"File offset";
    case kTimestampTicks: return L"Time stamp";
    case kProperties: return L"Properties";
    case kMessage: return L"Message";
    case kInterface: return L"Interface";
    case kSamples: return L"Samples";
    case nTOVAL100::tStatus2Description::kNewlineUsageType: return L"\n";
    default: return format(L"Usage type %ld", usageType);
  }
}

std::wstring tSampleTranslator::getItemSeparator(tStatus2&) const { return L" "; }
std::wstring tSampleTranslator::getValuePrefix(tStatus2&) const { return kValuePrefix; }
std::wstring tSampleTranslator::getRangeSeparator(tStatus2&) const { return L" to "; }

void tSampleTranslator::appendTitle(std::wstring& text, tStatus2&) const {
  const std::wstring prefix = kValuePrefix;
  // The size test comes first because the subtraction would wrap for a text shorter than the
  // prefix. "Channel = " stays as it is, while "Measurement failed" gets its colon.
  const bool afterValuePrefix =
      text.size() >= prefix.size() && text.compare(text.size() - prefix.size(), prefix.size(), prefix) == 0;
  if (!afterValuePrefix) text += L":";
}

std::wstring tSampleTranslator::translateGUID(const nLUMO100::tGUID& value, tStatus2&) const {
  const auto word = [&](unsigned index) { return static_cast<unsigned long>(value.getWord(index)); };
  // The second and third words are each split into halves, upper half first: 0x12345678 as word 1
  // gives 1234-5678. The 36 characters fit the buffer of format.
  return format(L"%08lX-%04lX-%04lX-%04lX-%04lX%08lX", word(0), word(1) >> 16, word(1) & 0xFFFF, word(2) >> 16,
                word(2) & 0xFFFF, word(3));
}

std::wstring tSampleTranslator::translatePropertyID(long propertyID, tStatus2&) const {
  switch (propertyID) {
    case kSampleRate: return L"sample rate";
    case kCoupling: return L"coupling";
    default: return format(L"property %ld", propertyID);
  }
}

std::wstring tSampleTranslator::translateEnumValue(long propertyID, long value, tStatus2& status) const {
  // A value has a name only together with its property: 0 is "AC" for kCoupling, but plain "0" for
  // kSampleRate.
  if (propertyID == kCoupling && value == kCouplingAC) return L"AC";
  if (propertyID == kCoupling && value == kCouplingDC) return L"DC";
  return translateI32(static_cast<nLUMO100::i32>(value), status);
}

unsigned long tSampleTranslator::getExtensionVersion(tStatus2&) const { return 1; }
std::wstring tSampleTranslator::translateEmptyContainer(tStatus2&) const { return L"(none)"; }
std::wstring tSampleTranslator::translateI64(const nLUMO100::i64& value, tStatus2&) const {
  return format(L"%lld", static_cast<long long>(value));
}

std::wstring tSampleTranslator::translateTimeAbsolute(const tSSTimeAbsolute& value, tStatus2&) const {
  // The fraction counts 2^-64 seconds.
  const unsigned long long micros = static_cast<unsigned long long>((value.fraction >> 32) * 1000000ull >> 32);
  // The upper 32 bits of the fraction times 1000000 stay below 2^52, so the product cannot
  // overflow 64 bits. A fraction of one half has 0x80000000 there and gives 500000. The shift
  // rounds down, so micros stays below 1000000 and fits the six digits.
  return format(L"%lld.%06llu s", static_cast<long long>(value.seconds), micros);
}

void* tSampleTranslator::___CPPKRLDynamicCast(nLUMO100::tClassID classID) {
  // Class IDs are compared by address. Each static_cast moves the pointer to the subobject of that
  // base, which matters because the result is a void*: returning plain this would give the caller
  // the wrong subobject.
  if (classID == &iReportableTranslatorForEmptyContainers::___classID) {
    return static_cast<iReportableTranslatorForEmptyContainers*>(this);
  }
  if (classID == &iReportableTranslatorForI64::___classID) return static_cast<iReportableTranslatorForI64*>(this);
  if (classID == &iReportableTranslatorTimeAbsolute::___classID) {
    return static_cast<iReportableTranslatorTimeAbsolute*>(this);
  }
  return nLUMO100::tObject::___CPPKRLCast(static_cast<nLUMO100::tObject*>(this), classID);
}

const void* tSampleTranslator::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  // Forwards to the non-const overload so that both give the same answer; the cast changes nothing
  // in the object.
  return const_cast<tSampleTranslator*>(this)->___CPPKRLDynamicCast(classID);
}

}  // namespace tovaluExample
