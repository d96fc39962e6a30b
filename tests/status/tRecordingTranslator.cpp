/*
 * Turns each translator request into a text naming the call and passes it to record, which logs it
 * with the status code of that moment and returns it in angle brackets as the answer. A report
 * built from these answers therefore shows which calls were made and where their texts ended up.
 * getExtension and appendTitle drop the returned text: one answers null, the other brackets the
 * caller's text in place. The status is only read here, so logging never alters the code a report
 * goes on with.
 */
#include "tRecordingTranslator.h"

namespace statusTest {

using nTOVAL100::tStatus2;

std::wstring tRecordingTranslator::record(const std::string& call, const tStatus2& status) const {
  // Without a parenthesis, find gives npos and substr keeps the whole text, so "usage(3)" is
  // compared as "usage" and "title" as itself.
  const std::string name = call.substr(0, call.find('('));
  // Thrown before push_back, so a refused call leaves no entry in calls.
  if (!raiseOn.empty() && name == raiseOn) throw tRefusedCall{name};
  // With code 0, "usage(3)" is logged as "usage(3)@0" and answered as "<usage(3)>".
  calls.push_back(call + "@" + std::to_string(status.getCode()));
  return L"<" + std::wstring(call.begin(), call.end()) + L">";
}

nLUMO100::tObject* tRecordingTranslator::getExtension(const nLUMO100::tClass& extension, tStatus2& status) const {
  long dropped = 0;
  record("getExtension(" + extension.getName(dropped) + ")", status);
  return nullptr;
}
std::wstring tRecordingTranslator::translateF64(nLUMO100::f64 value, tStatus2& status) const {
  return record("f64(" + std::to_string(value) + ")", status);
}
std::wstring tRecordingTranslator::translateU32(nLUMO100::u32 value, tStatus2& status) const {
  return record("u32(" + std::to_string(value) + ")", status);
}
std::wstring tRecordingTranslator::translateU64(const nLUMO100::u64& value, tStatus2& status) const {
  return record("u64(" + std::to_string(value) + ")", status);
}
std::wstring tRecordingTranslator::translateWString(const std::wstring& value, tStatus2& status) const {
  return record("wstring(" + std::string(value.begin(), value.end()) + ")", status);
}
std::wstring tRecordingTranslator::translateI32(nLUMO100::i32 value, tStatus2& status) const {
  return record("i32(" + std::to_string(value) + ")", status);
}
std::wstring tRecordingTranslator::translateBoolean(bool value, tStatus2& status) const {
  return record(value ? "bool(1)" : "bool(0)", status);
}
std::wstring tRecordingTranslator::getValueSeparator(tStatus2& status) const { return record("valueSep", status); }
std::wstring tRecordingTranslator::translateUsageType(long usageType, tStatus2& status) const {
  return record("usage(" + std::to_string(usageType) + ")", status);
}
std::wstring tRecordingTranslator::getItemSeparator(tStatus2& status) const { return record("itemSep", status); }
std::wstring tRecordingTranslator::getValuePrefix(tStatus2& status) const { return record("prefix", status); }
std::wstring tRecordingTranslator::getRangeSeparator(tStatus2& status) const { return record("rangeSep", status); }
void tRecordingTranslator::appendTitle(std::wstring& text, tStatus2& status) const {
  // The brackets go on before record can throw, so a refused title still leaves the text
  // bracketed.
  text = L"[" + text + L"]";
  record("title", status);
}
// The value is left out of the entry, so calls for different GUIDs look the same in the log.
std::wstring tRecordingTranslator::translateGUID(const nLUMO100::tGUID&, tStatus2& status) const {
  return record("guid", status);
}
std::wstring tRecordingTranslator::translatePropertyID(long propertyID, tStatus2& status) const {
  return record("property(" + std::to_string(propertyID) + ")", status);
}
std::wstring tRecordingTranslator::translateEnumValue(long propertyID, long value, tStatus2& status) const {
  return record("enum(" + std::to_string(propertyID) + "," + std::to_string(value) + ")", status);
}

}  // namespace statusTest
