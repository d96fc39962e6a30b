#include "tStringProxyReportable.h"

#include "containerGrowth.h"
#include "iStringIDToWideStringConverter.h"
#include "tValueReport.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tStringProxyReportable";

constexpr tErrorLocation kCopyNameOfOne = {kFileName, 54};
constexpr tErrorLocation kStoreIdentifier = {kFileName, 59};
constexpr tErrorLocation kCopyIdentifiers = {kFileName, 73};
constexpr tErrorLocation kCopyNameOfList = {kFileName, 74};
// Where generateReport reports a report text that could not grow: the prefix, an identifier's
// text and a separator from the converter, the same without a lookup class, the empty-container
// text.
constexpr tValueReportLines kReportLines = {115, 128, 133, 170};
constexpr unsigned long kNumberLine = 147;
constexpr unsigned long kNumberSeparatorLine = 152;

// An instance of the lookup class named name as a converter, or null with the status set: the
// broker's error when the class cannot be found or made, else -89000 when no instance came back
// or it is no converter. An instance that is made and not used is deleted here; the one
// returned goes back through tConverterHold.
const iStringIDToWideStringConverter* makeConverter(const std::string& name, tStatus2& status) {
  long& code = status.getCodeReference();
  const nLUMO100::tClass lookupClass = nLUMO100::tClass::forName(name, code);
  if (code < 0) return nullptr;
  nLUMO100::tObject* instance = lookupClass.newInstance(code);
  const iStringIDToWideStringConverter* converter = nullptr;
  if (instance != nullptr && code >= 0) {
    converter = static_cast<const iStringIDToWideStringConverter*>(
        instance->___CPPKRLDynamicCast(&iStringIDToWideStringConverter::___classID));
  }
  if (converter == nullptr) {
    if (code >= 0) foldStatus(code, kStatusInterfaceNotOffered);
    deleteThroughBroker(instance, code);
  }
  return converter;
}

// The converter of one rendering, deleted through the broker on every way out of it (also when
// the caller's converter or translator throws) with a status of its own, merged into status.
class tConverterHold {
 public:
  tConverterHold(const iStringIDToWideStringConverter* converter, tStatus2& status)
      : _converter(converter), _status(status) {}
  tConverterHold(const tConverterHold&) = delete;
  tConverterHold& operator=(const tConverterHold&) = delete;
  ~tConverterHold() {
    if (_converter == nullptr) return;
    tStatus2 deletion;
    deleteThroughBroker(const_cast<iStringIDToWideStringConverter*>(_converter)->___ORBGetTObject(),
                        deletion.getCodeReference());
    _status.merge(deletion);
  }

 private:
  const iStringIDToWideStringConverter* _converter;
  tStatus2& _status;
};

}  // namespace

void* tStringProxyReportable::___classID = nullptr;

// An empty name needs no memory, so this constructor cannot fail.
tStringProxyReportable::tStringProxyReportable(tStatus2&) {}

// The name goes first: when copying it fails, the identifier is not stored.
tStringProxyReportable::tStringProxyReportable(long stringID, const std::string& lookupClassName, tStatus2& status) {
  if (!assignName(lookupClassName)) setError(status, kStatusMemoryNotAvailable, kCopyNameOfOne);
  if (status.getCode() < 0) return;
  if (!_values.assignOne(tValue32Traits::store(stringID))) {
    setError(status, kStatusMemoryNotAvailable, kStoreIdentifier);
  }
}

tStringProxyReportable::tStringProxyReportable(const std::vector<long>& stringIDs, const std::string& lookupClassName,
                                               tStatus2& status)
    : tBase(stringIDs, status, kCopyIdentifiers) {
  if (!assignName(lookupClassName)) setError(status, kStatusMemoryNotAvailable, kCopyNameOfList);
}

tStringProxyReportable::tStringProxyReportable(const tStringProxyReportable& other) : tBase(other) {
  assignName(other._lookupClassName);
}

tStringProxyReportable& tStringProxyReportable::operator=(const tStringProxyReportable& other) {
  if (this == &other) return *this;
  tBase::operator=(other);
  assignName(other._lookupClassName);
  return *this;
}

tStringProxyReportable::~tStringProxyReportable() = default;

bool tStringProxyReportable::assignName(const std::string& name) {
  if (growContainer([&] { _lookupClassName = name; })) return true;
  _nameFailed = true;
  return false;
}

const std::vector<long>& tStringProxyReportable::getStringIDs(tStatus2&) const { return _values.values(); }

const std::string& tStringProxyReportable::getLookupClassName(tStatus2&) const { return _lookupClassName; }

void tStringProxyReportable::___assignForClone(const tStringProxyReportable& source, long& status) {
  tBase::___assignForClone(source, status);
  if (!assignName(source._lookupClassName)) foldStatus(status, kStatusMemoryNotAvailable);
}

void tStringProxyReportable::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                            tStatus2& status) const {
  tValueReport report(translator, text, status, kFileName, kReportLines);
  if (report.failed()) return;
  report.appendPrefixAndTitle();
  const std::size_t count = _values.size();
  if (_lookupClassName.empty()) {
    report.appendValues(
        count, [&](std::size_t i) { return translator.translateI32(static_cast<nLUMO100::i32>(_values[i]), status); },
        kNumberLine, kNumberSeparatorLine);
  } else if (!report.failed()) {
    // Made and deleted on every call, also for no identifiers.
    const iStringIDToWideStringConverter* converter = makeConverter(_lookupClassName, status);
    if (converter != nullptr) {
      const tConverterHold hold(converter, status);
      report.appendValues(count, [&](std::size_t i) { return converter->convert(_values[i], status); });
    }
  }
  if (count == 0) report.appendEmptyContainerText();
}

std::uint32_t tStringProxyReportable::isEquivalent(const iVariantReportable& other, tStatus2& status) const {
  const tStringProxyReportable* peer = equivalentPeer(other, status);
  return peer != nullptr && haveEqualValues(*peer) && peer->_lookupClassName == _lookupClassName ? 1 : 0;
}

void tStringProxyReportable::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (status < 0) return;
  writer.writeString(_lookupClassName, status);
  writeValues(writer, status);
}

void tStringProxyReportable::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  if (_values.failed() || _nameFailed) foldStatus(status, kStatusMemoryNotAvailable);
  if (status < 0) return;
  // The reader hands over the string it made; keeping it needs no further memory.
  _lookupClassName = reader.readString(status);
  readValues(reader, status);
}

}  // namespace nTOVAL100
