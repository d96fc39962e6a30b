/*
 * Produces a heading by handing the report text built so far to the translator, which changes it
 * in place; no state is added here.
 */
#include "tTitleReportable.h"

namespace nTOVAL100 {

void* tTitleReportable::___classID = nullptr;

tTitleReportable::tTitleReportable() = default;
tTitleReportable::tTitleReportable(tStatus2&) {}
// tObject is a virtual base, so this constructor initializes it itself, fresh and not from other.
tTitleReportable::tTitleReportable(const tTitleReportable& other) : nLUMO100::tObject(), tLayoutReportable(other) {}
tTitleReportable& tTitleReportable::operator=(const tTitleReportable& other) {
  tLayoutReportable::operator=(other);
  return *this;
}
tTitleReportable::~tTitleReportable() = default;

void tTitleReportable::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                      tStatus2& status) const {
  translator.appendTitle(text, status);
}

}  // namespace nTOVAL100
