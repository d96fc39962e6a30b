#include "tValueReport.h"

#include "../platform/tObject.h"
#include "iReportableTranslatorForEmptyContainers.h"
#include "iReportableTranslatorForI64.h"

namespace nTOVAL100 {

void tValueReport::appendPrefixAndTitle(unsigned long prefixLine) {
  append([&] { return _translator.getValuePrefix(_status); }, prefixLine);
  _translator.appendTitle(_text, _status);
}

void tValueReport::appendEmptyContainerText(unsigned long line) {
  if (failed()) return;
  nLUMO100::tObject* offered = _translator.getExtension(
      iReportableTranslatorForEmptyContainers::staticGetClass(_status.getCodeReference()), _status);
  if (offered == nullptr) return;
  const auto* extension = static_cast<const iReportableTranslatorForEmptyContainers*>(
      offered->___CPPKRLDynamicCast(&iReportableTranslatorForEmptyContainers::___classID));
  if (extension != nullptr) append([&] { return extension->translateEmptyContainer(_status); }, line);
}

const iReportableTranslatorForI64* tValueReport::findI64Extension() const {
  tStatus2 lookup(_status);
  nLUMO100::tObject* offered =
      _translator.getExtension(iReportableTranslatorForI64::staticGetClass(lookup.getCodeReference()), lookup);
  if (offered == nullptr) return nullptr;
  return static_cast<const iReportableTranslatorForI64*>(
      offered->___CPPKRLDynamicCast(&iReportableTranslatorForI64::___classID));
}

}  // namespace nTOVAL100
