/*
 * A layout reportable without text of its own: generateReport leaves the text and the status as
 * they were.
 */
#include "tWhiteSpaceReportable.h"

namespace nTOVAL100 {

void* tWhiteSpaceReportable::___classID = nullptr;

tWhiteSpaceReportable::tWhiteSpaceReportable() = default;
tWhiteSpaceReportable::tWhiteSpaceReportable(tStatus2&) {}
// tObject is a virtual base, so the most derived class constructs it, here fresh and not from
// other.
tWhiteSpaceReportable::tWhiteSpaceReportable(const tWhiteSpaceReportable& other)
    : nLUMO100::tObject(), tLayoutReportable(other) {}
tWhiteSpaceReportable& tWhiteSpaceReportable::operator=(const tWhiteSpaceReportable& other) {
  tLayoutReportable::operator=(other);
  return *this;
}
tWhiteSpaceReportable::~tWhiteSpaceReportable() = default;

void tWhiteSpaceReportable::generateReport(const iReportableTranslator&, std::wstring&, tStatus2&) const {}

}  // namespace nTOVAL100
