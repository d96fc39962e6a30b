// The sample English translator (library tovalu::translator): English words for the usage types and
// properties of an imaginary measurement driver, plain number texts, and all three translator
// extensions. The library renders every report through a translator like this one, which a tool
// supplies; tovalu itself implements none. Use it as it is, or as the pattern for a tool's own.
#pragma once

#include <string>

#include <tovalu/tovalu.h>

#include "tovaluTranslatorExport.h"

namespace tovaluExample {

class TOVALU_TRANSLATOR_API tSampleTranslator : public nTOVAL100::iReportableTranslator,
                                                public nTOVAL100::iReportableTranslatorForEmptyContainers,
                                                public nTOVAL100::iReportableTranslatorForI64,
                                                public nTOVAL100::iReportableTranslatorTimeAbsolute {
 public:
  using tStatus2 = nTOVAL100::tStatus2;

  // The usage types this translator has words for (223 is the library's newline item).
  enum tUsageType : long {
    kMeasurementFailed = 100,  // a heading
    kChannel = 1,
    kDevice = 2,
    kMeasuredValue = 3,
    kAllowedRange = 4,
    kSetting = 5,
    kStartedAt = 6,
    kSampleCount = 7,
    kFileOffset = 8,
    kTimestampTicks = 9,
    kProperties = 10,
    kMessage = 11,
    kInterface = 12,
    kSamples = 13,
  };
  // The properties and enumerated values it knows.
  enum tPropertyID : long { kSampleRate = 1, kCoupling = 2 };
  enum tCoupling : long { kCouplingAC = 0, kCouplingDC = 1 };

  // The value prefix; appendTitle leaves texts that end with it alone.
  static constexpr const wchar_t* kValuePrefix = L" = ";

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
  // A heading ends with ':'. Value reportables call this right after the value prefix, and
  // their text stays as it is.
  void appendTitle(std::wstring& text, tStatus2& status) const override;
  // The usual 8-4-4-4-12 form in upper-case hexadecimal digits.
  std::wstring translateGUID(const nLUMO100::tGUID& value, tStatus2& status) const override;
  std::wstring translatePropertyID(long propertyID, tStatus2& status) const override;
  std::wstring translateEnumValue(long propertyID, long value, tStatus2& status) const override;

  // The extensions.
  unsigned long getExtensionVersion(tStatus2& status) const override;
  std::wstring translateEmptyContainer(tStatus2& status) const override;
  std::wstring translateI64(const nLUMO100::i64& value, tStatus2& status) const override;
  // Seconds with six decimals.
  std::wstring translateTimeAbsolute(const tSSTimeAbsolute& value, tStatus2& status) const override;

  // This object answers for the three extension interfaces.
  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override;
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override;
};

}  // namespace tovaluExample
