// A reportable of a caller's own: one measured value. It is built on the library's class
// machinery like the library's reportables: derive from tCloneableBrokerClass, declare the class
// ID and the registration, and render through the translator.
#pragma once

#include "tovalu.h"

namespace tovaluExample {

class tSampleValueReportable
    : public nTOVAL100::tCloneableBrokerClass<tSampleValueReportable, nTOVAL100::iVariantReportable> {
 public:
  static void* ___classID;
  // Registered as "tovaluExample::tSampleValueReportable" while the program runs.
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  tSampleValueReportable() = default;
  explicit tSampleValueReportable(nLUMO100::f64 value) : _value(value) {}
  tSampleValueReportable(const tSampleValueReportable& other)
      : nLUMO100::tObject(), tCloneableBrokerClass(), _value(other._value) {}
  tSampleValueReportable& operator=(const tSampleValueReportable& other) = default;
  ~tSampleValueReportable() override;

  // The value prefix, the title hook, then the value's text.
  void generateReport(const nTOVAL100::iReportableTranslator& translator, std::wstring& text,
                      nTOVAL100::tStatus2& status) const override;
  std::uint32_t isEquivalent(const nTOVAL100::iVariantReportable& other, nTOVAL100::tStatus2& status) const override;
  // One f64.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  nLUMO100::f64 _value = 0;
};

}  // namespace tovaluExample
