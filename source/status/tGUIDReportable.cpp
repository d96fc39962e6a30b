/*
 * Implements a report item for a list of GUIDs as a thin layer over tValueListReportable, which
 * holds the values and is given the location to report when they cannot be stored; added here are
 * the constructors, the accessor and the rendering through tValueReport.
 */
#include "tGUIDReportable.h"

#include "tValueReport.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tGUIDReportable";

constexpr tErrorLocation kStoreGUID = {kFileName, 50};
constexpr tErrorLocation kCopyGUIDs = {kFileName, 60};
constexpr tValueReportLines kReportLines = {99, 106, 111, 128};

}  // namespace

void* tGUIDReportable::___classID = nullptr;

tGUIDReportable::tGUIDReportable(tStatus2&) {}

tGUIDReportable::tGUIDReportable(const nLUMO100::tGUID& guid, tStatus2& status) : tBase(guid, status, kStoreGUID) {}

tGUIDReportable::tGUIDReportable(const std::vector<nLUMO100::tGUID>& guids, tStatus2& status)
    : tBase(guids, status, kCopyGUIDs) {}

tGUIDReportable::tGUIDReportable(const tGUIDReportable& other) : tBase(other) {}

tGUIDReportable& tGUIDReportable::operator=(const tGUIDReportable& other) {
  tBase::operator=(other);
  return *this;
}

tGUIDReportable::~tGUIDReportable() = default;

const std::vector<nLUMO100::tGUID>& tGUIDReportable::getGUIDs(tStatus2&) const { return _values.values(); }

void tGUIDReportable::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                     tStatus2& status) const {
  tValueReport report(translator, text, status, kFileName, kReportLines);
  // render gets the count and a callable taking an index, so each text is requested from the
  // translator with the same status the report works on.
  report.render(_values.size(), [&](std::size_t i) { return translator.translateGUID(_values[i], status); });
}

}  // namespace nTOVAL100
