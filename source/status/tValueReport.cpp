/*
 * The steps of a rendering that do not depend on a caller's functor, each working on the text and
 * status shared with the templates of tValueReport.
 */
#include "tValueReport.h"

#include "iReportableTranslatorForEmptyContainers.h"
#include "iReportableTranslatorForI64.h"

namespace nTOVAL100 {

void tValueReport::appendPrefixAndTitle(unsigned long prefixLine) {
  append([&] { return _translator.getValuePrefix(_status); }, prefixLine);
  // The title is requested even when the prefix has just left a negative status.
  _translator.appendTitle(_text, _status);
}

void tValueReport::appendEmptyContainerTextWhateverTheStatus(unsigned long line) {
  const auto* extension = findTranslatorExtension<iReportableTranslatorForEmptyContainers>(_translator, _status);
  if (extension != nullptr) append([&] { return extension->translateEmptyContainer(_status); }, line);
}

const iReportableTranslatorForI64* tValueReport::findI64Extension() const {
  tStatus2 lookup(_status);
  return findTranslatorExtension<iReportableTranslatorForI64>(_translator, lookup);
}

}  // namespace nTOVAL100
