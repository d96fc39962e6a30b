/*
 * Turns a list of property identifiers into report text by asking the translator about one
 * identifier at a time. Storing and copying are left to the value-list base; the constructors that
 * take identifiers each hand it their own error location, so a failed store can be told from a
 * failed copy. Rendering is left to the shared value report, which gets the callback and the lines
 * to report.
 */
#include "tPropertyIDReportable.h"

#include "tValueReport.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tPropertyIDReportable";

constexpr tErrorLocation kStoreIdentifier = {kFileName, 52};
constexpr tErrorLocation kCopyIdentifiers = {kFileName, 61};
// Where generateReport reports memory running out: building an identifier's text, then the
// appends of the prefix, an identifier's text and a separator; for no identifiers the prefix and
// the empty-container text.
constexpr unsigned long kBuildTextLine = 106;
constexpr tValueReportLines kReportLines = {113, 119, 124, 150};
constexpr unsigned long kEmptyPrefixLine = 137;

}  // namespace

void* tPropertyIDReportable::___classID = nullptr;

tPropertyIDReportable::tPropertyIDReportable(tStatus2&) {}

tPropertyIDReportable::tPropertyIDReportable(long propertyID, tStatus2& status)
    : tBase(propertyID, status, kStoreIdentifier) {}

tPropertyIDReportable::tPropertyIDReportable(const std::vector<long>& propertyIDs, tStatus2& status)
    : tBase(propertyIDs, status, kCopyIdentifiers) {}

tPropertyIDReportable::tPropertyIDReportable(const tPropertyIDReportable& other) : tBase(other) {}

tPropertyIDReportable& tPropertyIDReportable::operator=(const tPropertyIDReportable& other) {
  tBase::operator=(other);
  return *this;
}

tPropertyIDReportable::~tPropertyIDReportable() = default;

// The reference points into this object's own list, so a caller that needs the identifiers beyond
// its lifetime must copy them.
const std::vector<long>& tPropertyIDReportable::getData(tStatus2&) const { return _values.values(); }

void tPropertyIDReportable::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                           tStatus2& status) const {
  tValueReport report(translator, text, status, kFileName, kReportLines);
  // The prefix has two lines: 113 when identifiers follow it, 137 when the list is empty.
  report.renderNonEmpty(
      _values.size(), [&](std::size_t i) { return translator.translatePropertyID(_values[i], status); }, kBuildTextLine,
      kEmptyPrefixLine);
}

}  // namespace nTOVAL100
