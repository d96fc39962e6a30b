#include "tStatus2Description.h"

#include <new>

#include "../platform/moxMemory.h"
#include "tErrorLocation.h"
#include "tStatus2DescriptionImplementation.h"
#include "tTitleReportable.h"
#include "tWhiteSpaceReportable.h"

namespace nTOVAL100 {

void* tStatus2Description::___classID = nullptr;

namespace {

// Shared by the locations below, so they differ only in their number.
constexpr const char* kFile = "source/status/tStatus2Description";
// Where each operation reports -50150 when it has no implementation object.
constexpr tErrorLocation kAddReportItem{kFile, 107};
constexpr tErrorLocation kAddHeader{kFile, 129};
constexpr tErrorLocation kAddNewline{kFile, 151};
constexpr tErrorLocation kGetNumberOfReportItems{kFile, 173};
constexpr tErrorLocation kGetUsageTypeAtIndex{kFile, 195};
constexpr tErrorLocation kGetReportableClassNameAtIndex{kFile, 220};
constexpr tErrorLocation kGetReportablePtrAtIndex{kFile, 242};
constexpr tErrorLocation kFindMatchingUsageType{kFile, 268};
constexpr tErrorLocation kFindMatchingReportableClass{kFile, 294};
constexpr tErrorLocation kFindMatchingReportableName{kFile, 320};
constexpr tErrorLocation kRemoveReportItemAtIndex{kFile, 342};
constexpr tErrorLocation kReplaceReportItemAtIndex{kFile, 368};
constexpr tErrorLocation kInsertReportItemAtIndex{kFile, 394};
constexpr tErrorLocation kMakeEmpty{kFile, 509};
constexpr tErrorLocation kGenerateReport{kFile, 534};

// The implementation object. The allocator is given the caller's status as it is and allocates
// whatever that holds (a description made under an error is still usable later); what the
// allocation and the new object report is folded in.
tStatus2DescriptionImplementation* makeImplementation(long* status) {
  // Storage and construction are separate steps: a null block returns before the placement new,
  // and the allocator's own code in status is then the only report.
  void* block = _memNewUsingCRT(sizeof(tStatus2DescriptionImplementation), 0, status);
  if (block == nullptr) return nullptr;
  auto* implementation = ::new (block) tStatus2DescriptionImplementation();
  if (status != nullptr) foldStatus(*status, implementation->getStatus().getCode());
  return implementation;
}

}  // namespace

// The local status is dropped, so a failed allocation shows only as a null implementation, which
// later operations report.
tStatus2Description::tStatus2Description() {
  long status = 0;
  _implementation = makeImplementation(&status);
}

// The allocator writes through a bare code pointer, so a failure reported here carries no
// location.
tStatus2Description::tStatus2Description(tStatus2& status)
    : _implementation(makeImplementation(status.getCodePointer())) {}

tStatus2Description::~tStatus2Description() { delete _implementation; }

tStatus2DescriptionImplementation* tStatus2Description::_ready(tStatus2& status, const tErrorLocation& location) const {
  if (_implementation == nullptr) {
    if (status.getCode() >= 0) setError(status, kStatusNoImplementation, location);
    return nullptr;
  }
  return status.getCode() < 0 ? nullptr : _implementation;
}

void tStatus2Description::addReportItem(long usageType, const iVariantReportable& reportable, tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kAddReportItem)) {
    implementation->appendReportItem(usageType, &reportable, status);
  }
}

// The title can be a local because the item keeps a clone of it, not its address.
void tStatus2Description::addHeader(long usageType, tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kAddHeader)) {
    tTitleReportable title;
    implementation->appendReportItem(usageType, &title, status);
  }
}

void tStatus2Description::addNewline(tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kAddNewline)) {
    tWhiteSpaceReportable space;
    implementation->appendReportItem(kNewlineUsageType, &space, status);
  }
}

// With 3 items, index 1 moves the old items 1 and 2 to 2 and 3, while index 7 simply adds item 3.
void tStatus2Description::insertReportItemAtIndex(unsigned long index, long usageType,
                                                  const iVariantReportable& reportable, tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kInsertReportItemAtIndex)) {
    implementation->insertReportItemAtIndex(index, usageType, &reportable, status);
  }
}

// The item is built anew from the arguments and takes the old one's place, so the other items keep
// their indexes. With 3 items, index 3 is already out of range.
void tStatus2Description::replaceReportItemAtIndex(unsigned long index, long usageType,
                                                   const iVariantReportable& reportable, tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kReplaceReportItemAtIndex)) {
    implementation->replaceReportItemAtIndex(index, usageType, &reportable, status);
  }
}

// Later items move down by one, so a loop that removes several should run from the highest index
// to the lowest.
void tStatus2Description::removeReportItemAtIndex(unsigned long index, tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kRemoveReportItemAtIndex)) {
    implementation->removeReportItemAtIndex(index, status);
  }
}

// Only the items go. The implementation's failure flag stays set, so after a failed growth later
// additions still report -50352.
void tStatus2Description::makeEmpty(tStatus2& status) {
  if (tStatus2DescriptionImplementation* implementation = _ready(status, kMakeEmpty)) {
    implementation->makeEmpty();
  }
}

// The gate is called only to report the missing object. Using it for the normal path would turn
// the count into 0 under an error status.
unsigned long tStatus2Description::getNumberOfReportItems(tStatus2& status) const {
  if (_implementation == nullptr) {
    _ready(status, kGetNumberOfReportItems);
    return 0;
  }
  return _implementation->getNumberOfReportItems();
}

// An item may itself hold usage type -1, so only status tells that value from a failure.
long tStatus2Description::getUsageTypeAtIndex(unsigned long index, tStatus2& status) const {
  const tStatus2DescriptionImplementation* implementation = _ready(status, kGetUsageTypeAtIndex);
  return implementation != nullptr ? implementation->getUsageTypeAtIndex(index, status) : -1;
}

// When the gate or the index check fails, name keeps what it held before.
void tStatus2Description::getReportableClassNameAtIndex(unsigned long index, std::string& name,
                                                        tStatus2& status) const {
  const tStatus2DescriptionImplementation* implementation = _ready(status, kGetReportableClassNameAtIndex);
  if (implementation != nullptr) implementation->getReportableClassNameAtIndex(index, name, status);
}

const iVariantReportable* tStatus2Description::getReportablePtrAtIndex(unsigned long index, tStatus2& status) const {
  const tStatus2DescriptionImplementation* implementation = _ready(status, kGetReportablePtrAtIndex);
  return implementation != nullptr ? implementation->getReportablePtrAtIndex(index, status) : nullptr;
}

// The search includes start, so pass the last index plus 1 to continue. For usage types 5, 223, 5,
// looking for 5 from 0 finds index 0, from 1 finds index 2, and from 3 returns 0.
std::uint32_t tStatus2Description::findMatchingUsageType(long usageType, unsigned long& index, tStatus2& status,
                                                         unsigned long start) const {
  const tStatus2DescriptionImplementation* implementation = _ready(status, kFindMatchingUsageType);
  return implementation != nullptr ? implementation->findMatchingUsageType(usageType, index, status, start) : 0;
}

std::uint32_t tStatus2Description::findMatchingReportable(const nLUMO100::tClass& reportableClass, unsigned long& index,
                                                          tStatus2& status, unsigned long start) const {
  const tStatus2DescriptionImplementation* implementation = _ready(status, kFindMatchingReportableClass);
  return implementation != nullptr ? implementation->findMatchingReportable(reportableClass, index, status, start) : 0;
}

// An item whose name cannot be stored stops the search: the result is 0 and -50352 is folded into
// status.
std::uint32_t tStatus2Description::findMatchingReportable(const std::string& className, unsigned long& index,
                                                          tStatus2& status, unsigned long start) const {
  const tStatus2DescriptionImplementation* implementation = _ready(status, kFindMatchingReportableName);
  return implementation != nullptr ? implementation->findMatchingReportable(className, index, status, start) : 0;
}

// A description without an implementation equals nothing, not even itself.
bool tStatus2Description::operator==(const tStatus2Description& other) const {
  if (_implementation == nullptr || other._implementation == nullptr) return false;
  return *_implementation == *other._implementation;
}

// Text appended before an item fails stays in text, so a caller that needs all or nothing must
// pass a separate string.
void tStatus2Description::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                         tStatus2& status) const {
  if (const tStatus2DescriptionImplementation* implementation = _ready(status, kGenerateReport)) {
    implementation->generateReport(translator, text, status);
  }
}

// Runs on a freshly made target, whose own failed allocation is folded in first, then a source
// without an object. Both give negative codes, so the return on a negative status also keeps the
// dereferences below from a null pointer.
void tStatus2Description::___assignForClone(const tStatus2Description& source, long& status) {
  if (_implementation == nullptr) {
    foldStatus(status, kStatusMemoryNotAvailable);
  } else {
    foldStatus(status, _implementation->getStatus().getCode());
  }
  if (source._implementation == nullptr) foldStatus(status, kStatusNoImplementation);
  if (status < 0) return;
  // Copy assignment of this class is deleted, so the base part and the implementation are copied
  // one by one.
  nLUMO100::tObject::operator=(source);
  *_implementation = *source._implementation;
  // The assignment has no status parameter. A failed copy of the items is recorded in the target's
  // own status and has to be fetched from there.
  foldStatus(status, _implementation->getStatus().getCode());
}

void tStatus2Description::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (_implementation == nullptr) {
    foldStatus(status, kStatusNoImplementation);
    return;
  }
  _implementation->writeExternal(writer, status);
}

// A missing object is reported here as memory not available, since there is nowhere to put the
// items, whereas writing reports that there is no implementation.
void tStatus2Description::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  if (_implementation == nullptr) {
    foldStatus(status, kStatusMemoryNotAvailable);
    return;
  }
  _implementation->readExternal(reader, status);
}

}  // namespace nTOVAL100
