/*
 * Renders, compares and streams a single f64. Registration ties the class name to a factory, a
 * deleter and the address of ___classID, the same address isEquivalent passes to its cast. The
 * write and read methods must keep to the same one-f64 layout.
 */
#include "tSampleValueReportable.h"

namespace tovaluExample {

void* tSampleValueReportable::___classID = nullptr;
const nLUMO100::tClassImplementation tSampleValueReportable::___myClassImplementation{
    "tovaluExample::tSampleValueReportable", tSampleValueReportable::___factory, tSampleValueReportable::___deleter,
    &tSampleValueReportable::___classID};

tSampleValueReportable::~tSampleValueReportable() = default;

void tSampleValueReportable::generateReport(const nTOVAL100::iReportableTranslator& translator, std::wstring& text,
                                            nTOVAL100::tStatus2& status) const {
  // Only negative codes stop the report, leaving the text untouched; a positive code still
  // renders.
  if (status.getCode() < 0) return;
  text += translator.getValuePrefix(status);
  translator.appendTitle(text, status);
  text += translator.translateF64(_value, status);
}

std::uint32_t tSampleValueReportable::isEquivalent(const nTOVAL100::iVariantReportable& other,
                                                   nTOVAL100::tStatus2& status) const {
  // Another class means not equivalent. The values are then compared exactly: 4.75 matches 4.75,
  // but a NaN does not even match itself.
  if (nTOVAL100::haveSameClass(other, *this, status.getCodeReference()) == 0) return 0;
  const auto* same = static_cast<const tSampleValueReportable*>(other.___CPPKRLDynamicCast(&___classID));
  return same != nullptr && same->_value == _value ? 1 : 0;
}

void tSampleValueReportable::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  writer.writeF64(_value, status);
}

void tSampleValueReportable::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  _value = reader.readF64(status);
}

}  // namespace tovaluExample
