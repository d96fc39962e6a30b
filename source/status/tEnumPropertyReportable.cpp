#include "tEnumPropertyReportable.h"

#include "tValueReport.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tEnumPropertyReportable";

constexpr tErrorLocation kStoreValue = {kFileName, 57};
constexpr tErrorLocation kCopyValues = {kFileName, 69};
// Where generateReport reports memory running out: building a value's text, then the appends of
// the prefix, a value's text and a separator; for no values the prefix and the empty-container
// text.
constexpr unsigned long kBuildTextLine = 115;
constexpr tValueReportLines kReportLines = {122, 128, 133, 159};
constexpr unsigned long kEmptyPrefixLine = 146;

}  // namespace

void* tEnumPropertyReportable::___classID = nullptr;

tEnumPropertyReportable::tEnumPropertyReportable(tStatus2&) {}

// The identifier is stored whatever the status.
tEnumPropertyReportable::tEnumPropertyReportable(long propertyID, long value, tStatus2& status)
    : tBase(value, status, kStoreValue), _propertyID(tValue32Traits::store(propertyID)) {}

tEnumPropertyReportable::tEnumPropertyReportable(long propertyID, const std::vector<long>& values, tStatus2& status)
    : tBase(values, status, kCopyValues), _propertyID(tValue32Traits::store(propertyID)) {}

tEnumPropertyReportable::tEnumPropertyReportable(const tEnumPropertyReportable& other)
    : tBase(other), _propertyID(other._propertyID) {}

tEnumPropertyReportable& tEnumPropertyReportable::operator=(const tEnumPropertyReportable& other) {
  tBase::operator=(other);
  _propertyID = other._propertyID;
  return *this;
}

tEnumPropertyReportable::~tEnumPropertyReportable() = default;

long tEnumPropertyReportable::getPropertyID(tStatus2&) const { return _propertyID; }

const std::vector<long>& tEnumPropertyReportable::getPropertyValues(tStatus2&) const { return _values.values(); }

void tEnumPropertyReportable::___assignForClone(const tEnumPropertyReportable& source, long& status) {
  tBase::___assignForClone(source, status);
  _propertyID = source._propertyID;
}

void tEnumPropertyReportable::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                             tStatus2& status) const {
  tValueReport report(translator, text, status, kFileName, kReportLines);
  report.renderNonEmpty(
      _values.size(), [&](std::size_t i) { return translator.translateEnumValue(_propertyID, _values[i], status); },
      kBuildTextLine, kEmptyPrefixLine);
}

std::uint32_t tEnumPropertyReportable::isEquivalent(const iVariantReportable& other, tStatus2& status) const {
  const tEnumPropertyReportable* peer = equivalentPeer(other, status);
  return peer != nullptr && peer->_propertyID == _propertyID && haveEqualValues(*peer) ? 1 : 0;
}

void tEnumPropertyReportable::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (status < 0) return;
  tValue32Traits::write(writer, _propertyID, status);
  writeValues(writer, status);
}

void tEnumPropertyReportable::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  if (_values.failed()) foldStatus(status, kStatusMemoryNotAvailable);
  // The reader is asked for the identifier whatever the status; with a negative status it reads
  // nothing, and the identifier held is kept rather than replaced by the 0 it returns.
  const bool reading = status >= 0;
  const long propertyID = tValue32Traits::read(reader, status);
  if (reading) _propertyID = propertyID;
  readValues(reader, status);
}

}  // namespace nTOVAL100
