/*
 * Renders, compares, copies and streams a single i32, while two static settings let a test disturb
 * cloning and reading. Ordinary copies come from tCloneableBrokerClass, and clone only adds the
 * foreign object or the warning around that. Both settings are shared by all instances and stay in
 * force until they are reset.
 */
#include "testReportable.h"

#include "status/iReportableTranslator.h"
#include "testDescription.h"

namespace statusTest {

void* tNumberReportable::___classID = nullptr;
const char* const tNumberReportable::kName = "statusTest::tNumberReportable";
const nLUMO100::tClassImplementation tNumberReportable::___myClassImplementation{
    tNumberReportable::kName, tNumberReportable::___factory, tNumberReportable::___deleter,
    &tNumberReportable::___classID};
tNumberReportable::tCloneMode tNumberReportable::cloneMode = tNumberReportable::tCloneMode::normal;
long tNumberReportable::readWarning = 0;

tNumberReportable::~tNumberReportable() = default;

void tNumberReportable::generateReport(const nTOVAL100::iReportableTranslator& translator, std::wstring& text,
                                       nTOVAL100::tStatus2& status) const {
  if (status.getCode() < 0) return;
  text += translator.getValuePrefix(status);
  // The hook gets everything in text so far, including what the caller had there, but not the
  // number. With the recording translator, an empty text and value 7 give "[<prefix>]<i32(7)>".
  translator.appendTitle(text, status);
  text += translator.translateI32(_value, status);
}

std::uint32_t tNumberReportable::isEquivalent(const nTOVAL100::iVariantReportable& other,
                                              nTOVAL100::tStatus2& status) const {
  // The class is compared before the value, so an object of another class counts as different
  // whatever it holds.
  if (nTOVAL100::haveSameClass(other, *this, status.getCodeReference()) == 0) return 0;
  const auto* same = static_cast<const tNumberReportable*>(other.___CPPKRLDynamicCast(&___classID));
  return same != nullptr && same->_value == _value ? 1 : 0;
}

nLUMO100::iCloneable* tNumberReportable::clone(long& status) const {
  if (cloneMode == tCloneMode::foreignClone) return tPlainObject().clone(status);
  nLUMO100::iCloneable* copy = tCloneableBrokerClass::clone(status);
  // The warning is folded in after the copy is made, and the copy is still returned with it.
  if (cloneMode == tCloneMode::warningClone) nTOVAL100::foldStatus(status, kCloneWarning);
  return copy;
}

void tNumberReportable::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  writer.writeI32(_value, status);
}

void tNumberReportable::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  _value = reader.readI32(status);
  // The value is stored first, so a reader that is left with a warning still has the number.
  nTOVAL100::foldStatus(status, readWarning);
}

}  // namespace statusTest
