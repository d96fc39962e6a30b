#include "tStatus2DescriptionImplementation.h"

#include <utility>

#include "brokerObjects.h"
#include "containerGrowth.h"
#include "reportText.h"

namespace nTOVAL100 {

void* tStatus2DescriptionImplementation::___classID = nullptr;

namespace {

constexpr const char* kFile = "source/status/tStatus2DescriptionImplementation";
constexpr tErrorLocation kCopyFailed{kFile, 51};
constexpr tErrorLocation kAppendFailed{kFile, 85};
constexpr tErrorLocation kUsageTypeIndex{kFile, 143};
constexpr tErrorLocation kClassNameFailed{kFile, 163};
constexpr tErrorLocation kClassNameIndex{kFile, 167};
constexpr tErrorLocation kReportablePtrIndex{kFile, 185};
constexpr tErrorLocation kRemoveFailed{kFile, 274};
constexpr tErrorLocation kRemoveIndex{kFile, 278};
constexpr tErrorLocation kReplaceFailed{kFile, 297};
constexpr tErrorLocation kReplaceIndex{kFile, 305};
constexpr tErrorLocation kInsertFailed{kFile, 327};
constexpr tErrorLocation kItemSeparatorFailed{kFile, 466};

// The registered name of the item's reportable class (empty without reportable) into name; false
// when the name could not be stored.
bool storeClassName(const tReportItem& item, std::string& name, long& status) {
  return growContainer([&] {
    const iVariantReportable* reportable = item.getReportable();
    if (reportable == nullptr) {
      name.clear();
    } else {
      name = reportable->getClass(status).getName(status);
    }
  });
}

}  // namespace

tStatus2DescriptionImplementation::tStatus2DescriptionImplementation() : _itemsFailed(false) {}

tStatus2DescriptionImplementation::tStatus2DescriptionImplementation(const tStatus2DescriptionImplementation& other)
    : tStatus2DescriptionImplementation() {
  *this = other;
}

tStatus2DescriptionImplementation& tStatus2DescriptionImplementation::operator=(
    const tStatus2DescriptionImplementation& other) {
  if (this == &other) return *this;
  nLUMO100::tObject::operator=(other);
  // Every item is made anew as a copy: an item assigned over keeps itself when its own status holds
  // an error, which would leave it in the copy.
  _items.clear();
  _growItems([&] { _items = other._items; });
  if (_itemsFailed) setError(_status, kStatusMemoryNotAvailable, kCopyFailed);
  for (const tReportItem& item : _items) {
    if (_status.getCode() < 0) break;
    _status.merge(item.getStatus());
  }
  _status.merge(other._status);
  return *this;
}

tStatus2DescriptionImplementation::~tStatus2DescriptionImplementation() = default;

template <typename tStep>
bool tStatus2DescriptionImplementation::_growItems(tStep&& step) {
  if (growContainer(std::forward<tStep>(step))) return true;
  _itemsFailed = true;
  return false;
}

void tStatus2DescriptionImplementation::___assignForClone(const tStatus2DescriptionImplementation& source,
                                                          long& status) {
  *this = source;
  foldStatus(status, _status.getCode());
}

// --- changing the items ---------------------------------------------------------------------------

void tStatus2DescriptionImplementation::_addItem(std::size_t index, long usageType,
                                                 const iVariantReportable* reportable, tStatus2& status,
                                                 const tErrorLocation& location) {
  const std::size_t capacity = _items.capacity();
  tReportItem item(usageType, reportable, status);
  // The item goes in whatever its reportable's clone left in the status: usage type, no reportable.
  _growItems([&] { _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item)); });
  if (_itemsFailed) setError(status, kStatusMemoryNotAvailable, location);
  if (status.getCode() < 0) return;
  // After a reallocation every item was moved; otherwise only those from index on.
  const std::size_t from = _items.capacity() != capacity ? 0 : index;
  for (std::size_t i = from; i < _items.size(); ++i) status.merge(_items[i].getStatus());
}

void tStatus2DescriptionImplementation::appendReportItem(long usageType, const iVariantReportable* reportable,
                                                         tStatus2& status) {
  _addItem(_items.size(), usageType, reportable, status, kAppendFailed);
}

void tStatus2DescriptionImplementation::insertReportItemAtIndex(unsigned long index, long usageType,
                                                                const iVariantReportable* reportable,
                                                                tStatus2& status) {
  if (index >= _items.size()) {
    appendReportItem(usageType, reportable, status);
  } else {
    _addItem(index, usageType, reportable, status, kInsertFailed);
  }
}

void tStatus2DescriptionImplementation::replaceReportItemAtIndex(unsigned long index, long usageType,
                                                                 const iVariantReportable* reportable,
                                                                 tStatus2& status) {
  if (!_hasIndex(index, status, kReplaceIndex)) return;
  _items[index] = tReportItem(usageType, reportable, status);
  if (_itemsFailed) setError(status, kStatusMemoryNotAvailable, kReplaceFailed);
  if (status.getCode() >= 0) status.merge(_items[index].getStatus());
}

void tStatus2DescriptionImplementation::removeReportItemAtIndex(unsigned long index, tStatus2& status) {
  if (!_hasIndex(index, status, kRemoveIndex)) return;
  _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
  if (_itemsFailed) setError(status, kStatusMemoryNotAvailable, kRemoveFailed);
}

void tStatus2DescriptionImplementation::makeEmpty() { _items.clear(); }

// --- reading the items ----------------------------------------------------------------------------

bool tStatus2DescriptionImplementation::_hasIndex(unsigned long index, tStatus2& status,
                                                  const tErrorLocation& location) const {
  if (index < _items.size()) return true;
  setError(status, kStatusIndexOutOfRange, location);
  return false;
}

long tStatus2DescriptionImplementation::getUsageTypeAtIndex(unsigned long index, tStatus2& status) const {
  return _hasIndex(index, status, kUsageTypeIndex) ? _items[index].getUsageType() : -1;
}

void tStatus2DescriptionImplementation::getReportableClassNameAtIndex(unsigned long index, std::string& name,
                                                                      tStatus2& status) const {
  if (!_hasIndex(index, status, kClassNameIndex)) return;
  if (!storeClassName(_items[index], name, status.getCodeReference())) {
    setError(status, kStatusMemoryNotAvailable, kClassNameFailed);
  }
}

const iVariantReportable* tStatus2DescriptionImplementation::getReportablePtrAtIndex(unsigned long index,
                                                                                     tStatus2& status) const {
  return _hasIndex(index, status, kReportablePtrIndex) ? _items[index].getReportable() : nullptr;
}

template <typename tMatch>
std::uint32_t tStatus2DescriptionImplementation::_find(unsigned long& index, unsigned long start,
                                                       tMatch&& matches) const {
  for (std::size_t i = start; i < _items.size(); ++i) {
    if (matches(_items[i])) {
      index = static_cast<unsigned long>(i);
      return 1;
    }
  }
  return 0;
}

std::uint32_t tStatus2DescriptionImplementation::findMatchingUsageType(long usageType, unsigned long& index, tStatus2&,
                                                                       unsigned long start) const {
  return _find(index, start, [&](const tReportItem& item) { return item.getUsageType() == usageType; });
}

std::uint32_t tStatus2DescriptionImplementation::findMatchingReportable(const nLUMO100::tClass& reportableClass,
                                                                        unsigned long& index, tStatus2& status,
                                                                        unsigned long start) const {
  if (reportableClass.getImplementation() == nullptr) return 0;
  return _find(index, start, [&](const tReportItem& item) {
    const iVariantReportable* reportable = item.getReportable();
    return reportable != nullptr && reportable->getClass(status.getCodeReference()) == reportableClass;
  });
}

std::uint32_t tStatus2DescriptionImplementation::findMatchingReportable(const std::string& className,
                                                                        unsigned long& index, tStatus2& status,
                                                                        unsigned long start) const {
  std::string name;
  bool stored = true;
  const std::uint32_t found = _find(index, start, [&](const tReportItem& item) {
    stored = storeClassName(item, name, status.getCodeReference());
    return !stored || name == className;
  });
  if (stored) return found;
  // A name that could not be looked at is no match, and the failure is reported.
  foldStatus(status.getCodeReference(), kStatusMemoryNotAvailable);
  return 0;
}

bool tStatus2DescriptionImplementation::operator==(const tStatus2DescriptionImplementation& other) const {
  if (_items.size() != other._items.size()) return false;
  for (std::size_t i = 0; i < _items.size(); ++i) {
    const tReportItem& mine = _items[i];
    const tReportItem& theirs = other._items[i];
    if (mine.getUsageType() != theirs.getUsageType()) return false;
    const iVariantReportable* a = mine.getReportable();
    const iVariantReportable* b = theirs.getReportable();
    if (a == nullptr || b == nullptr) {
      if (a != b) return false;
      continue;
    }
    tStatus2 dropped;
    if (a->isEquivalent(*b, dropped) == 0) return false;
  }
  return true;
}

void tStatus2DescriptionImplementation::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                                       tStatus2& status) const {
  std::wstring piece;
  for (std::size_t i = 0; i < _items.size() && status.getCode() >= 0; ++i) {
    _items[i].generateReport(translator, text, piece, status);
    if (i + 1 == _items.size() || status.getCode() < 0) continue;
    appendReportText(
        text, [&] { return translator.getItemSeparator(status); }, status, kItemSeparatorFailed);
  }
}

// --- streams --------------------------------------------------------------------------------------

void tStatus2DescriptionImplementation::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (status < 0) return;
  writer.writeU32(static_cast<nLUMO100::u32>(_items.size()), status);
  for (const tReportItem& item : _items) item.writeExternal(writer, status);
}

void tStatus2DescriptionImplementation::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  foldStatus(status, _status.getCode());
  // The reader marks the end of the stream with a warning, which another warning already held
  // would hide (the first warning wins) and leave a lying count reading default items: the items
  // are read on a status that starts without that warning, folded into status at the end.
  long reading = status > 0 && status != kStatusStreamLimit ? 0 : status;
  _readItems(reader, reading);
  foldStatus(status, reading);
}

void tStatus2DescriptionImplementation::_readItems(nLUMO100::iObjectReader& reader, long& status) {
  const nLUMO100::u32 count = reader.readU32(status);
  if (status < 0 || status == kStatusStreamLimit) return;
  _items.clear();
  // The count is not trusted with memory: items are added as they arrive, so a count larger than
  // the stream ends at the stream's end instead of reserving room for it.
  for (nLUMO100::u32 i = 0; i < count; ++i) {
    // Each item is read on a status of its own: a warning an earlier item left would hide the
    // reader's end-of-stream warning (the first warning wins) and let a lying count read empty
    // items up to the count.
    tReportItem item;
    long itemStatus = 0;
    item.readExternal(reader, itemStatus);
    foldStatus(itemStatus, item.getStatus().getCode());
    foldStatus(status, itemStatus);
    if (itemStatus < 0 || itemStatus == kStatusStreamLimit) break;
    if (!_growItems([&] { _items.push_back(std::move(item)); })) {
      foldStatus(status, kStatusMemoryNotAvailable);
      _items.clear();
      break;
    }
  }
  if (_itemsFailed) foldStatus(status, kStatusMemoryNotAvailable);
}

}  // namespace nTOVAL100
