// A translator for the status tests that records every call in order and answers with texts that
// name the call, so a test can see exactly what a report asked for.
#pragma once

#include <string>
#include <vector>

#include "status/iReportableTranslator.h"
#include "status/tStatus2.h"

namespace statusTest {

// What the translator throws for a call it is told to refuse: an exception of the caller's own.
struct tRefusedCall {
  std::string name;
};

class tRecordingTranslator : public nTOVAL100::iReportableTranslator {
 public:
  using tStatus2 = nTOVAL100::tStatus2;

  nLUMO100::tObject* getExtension(const nLUMO100::tClass& extension, tStatus2& status) const override;
  std::wstring translateF64(nLUMO100::f64 value, tStatus2& status) const override;
  std::wstring translateU32(nLUMO100::u32 value, tStatus2& status) const override;
  std::wstring translateU64(const nLUMO100::u64& value, tStatus2& status) const override;
  std::wstring translateWString(const std::wstring& value, tStatus2& status) const override;
  std::wstring translateI32(nLUMO100::i32 value, tStatus2& status) const override;
  std::wstring translateBoolean(bool value, tStatus2& status) const override;
  std::wstring getValueSeparator(tStatus2& status) const override;
  std::wstring translateUsageType(long usageType, tStatus2& status) const override;
  std::wstring getItemSeparator(tStatus2& status) const override;
  std::wstring getValuePrefix(tStatus2& status) const override;
  std::wstring getRangeSeparator(tStatus2& status) const override;
  void appendTitle(std::wstring& text, tStatus2& status) const override;
  std::wstring translateGUID(const nLUMO100::tGUID& value, tStatus2& status) const override;
  std::wstring translatePropertyID(long propertyID, tStatus2& status) const override;
  std::wstring translateEnumValue(long propertyID, long value, tStatus2& status) const override;

  // Each call as "name(argument)@code", the code being what the status held when it was made.
  mutable std::vector<std::string> calls;
  // Calls of this name ("usage", "title", "itemSep", ...) throw tRefusedCall instead of answering.
  std::string raiseOn;

 private:
  std::wstring record(const std::string& call, const tStatus2& status) const;
};

}  // namespace statusTest
