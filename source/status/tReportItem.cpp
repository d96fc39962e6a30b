#include "tReportItem.h"

#include <utility>

#include "brokerObjects.h"
#include "containerGrowth.h"
#include "reportText.h"
#include "tErrorLocation.h"

namespace nTOVAL100 {

void* tReportItem::___classID = nullptr;

namespace {

constexpr const char* kFile = "source/status/tReportItem";
constexpr tErrorLocation kUsageTypeTextFailed{kFile, 203};
constexpr tErrorLocation kReportTextFailed{kFile, 210};

}  // namespace

tReportItem::tReportItem() : _usageType(-1), _reportable(nullptr) {}

tReportItem::tReportItem(long usageType, const iVariantReportable* reportable, tStatus2& status)
    : _usageType(usageType), _reportable(nullptr) {
  if (status.getCode() < 0) return;
  if (reportable == nullptr) {
    foldStatus(status.getCodeReference(), kStatusInterfaceNotOffered);
    return;
  }
  _reportable = copyThroughInterface<iVariantReportable>(*reportable, status.getCodeReference());
}

// Starting from the default state gives the assignment a null reportable to drop and a zero status
// to merge into.
tReportItem::tReportItem(const tReportItem& other) : tReportItem() { *this = other; }

tReportItem::tReportItem(tReportItem&& other) noexcept : tReportItem() { *this = std::move(other); }

tReportItem& tReportItem::operator=(const tReportItem& other) {
  if (this == &other) return *this;
  _status.merge(other._status);
  if (_status.getCode() < 0) return *this;
  nLUMO100::tObject::operator=(other);
  _usageType = other._usageType;
  // The old reportable goes before the clone is made, so a failed clone leaves the item with none
  // rather than with a stale one.
  _dropReportable(_status.getCodeReference());
  if (other._reportable != nullptr) {
    _reportable = copyThroughInterface<iVariantReportable>(*other._reportable, _status.getCodeReference());
  }
  return *this;
}

tReportItem& tReportItem::operator=(tReportItem&& other) noexcept {
  if (this == &other) return *this;
  nLUMO100::tObject::operator=(other);
  _usageType = other._usageType;
  _dropReportable(_status.getCodeReference());
  // Ownership passes with the pointer; the source's is cleared so that its destructor does not
  // delete the reportable now held here.
  _reportable = other._reportable;
  other._reportable = nullptr;
  // Replaces the status instead of merging, so a code folded in by the drop above does not survive
  // the move.
  _status = other._status;
  return *this;
}

tReportItem::~tReportItem() { _dropReportable(_status.getCodeReference()); }

// The pointer is cleared whatever the delete reports, so a later drop cannot delete the same
// reportable again.
void tReportItem::_dropReportable(long& status) {
  deleteThroughBroker(_reportable, status);
  _reportable = nullptr;
}

void tReportItem::___assignForClone(const tReportItem& source, long& status) {
  foldStatus(status, _status.getCode());
  *this = source;
  foldStatus(status, _status.getCode());
}

void tReportItem::generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const {
  std::wstring piece;
  generateReport(translator, text, piece, status);
}

void tReportItem::generateReport(const iReportableTranslator& translator, std::wstring& text, std::wstring& piece,
                                 tStatus2& status) const {
  if (_reportable == nullptr || status.getCode() < 0) return;
  // The translator's texts come as new strings; one it could not make (or extend) is reported as
  // the piece that could not be made. The piece is built in the caller's buffer, whose room is
  // kept from item to item.
  if (!growContainer([&] {
        piece.assign(translator.translateUsageType(_usageType, status));
        _reportable->generateReport(translator, piece, status);
      })) {
    setError(status, kStatusMemoryNotAvailable, kUsageTypeTextFailed);
    return;
  }
  if (status.getCode() < 0) return;
  appendReportText(
      text, [&]() -> const std::wstring& { return piece; }, status, kReportTextFailed);
}

void tReportItem::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (status < 0) return;
  writer.writeI32(static_cast<nLUMO100::i32>(_usageType), status);
  writer.writeU32(_reportable != nullptr ? 1 : 0, status);
  if (_reportable != nullptr) writer.writeObject(*_reportable, status);
}

void tReportItem::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  foldStatus(status, _status.getCode());
  if (status < 0) return;
  _dropReportable(status);
  _usageType = reader.readI32(status);
  const nLUMO100::u32 present = reader.readU32(status);
  // The old reportable is already gone, so a failed read, the stream limit or a flag other than 1
  // leaves the item without one.
  if (status < 0 || status == kStatusStreamLimit || present != 1) return;

  // The object is read with a copy of status so that a skipped object can be hidden from the
  // caller: entering with 0 and getting -88302 still leaves 0, while other codes are folded in at
  // the end.
  long objectStatus = status;
  nLUMO100::iExternalizable* object = reader.readObject(objectStatus);
  if (object != nullptr) {
    _reportable = static_cast<iVariantReportable*>(object->___CPPKRLDynamicCast(&iVariantReportable::___classID));
    if (_reportable == nullptr) {
      foldStatus(objectStatus, kStatusInterfaceNotOffered);
      // The object was never stored in the item, so nothing else would delete it.
      deleteThroughBroker(object, objectStatus);
    }
  }
  if (objectStatus == kStatusObjectSkipped) {
    _dropReportable(objectStatus);
    return;
  }
  foldStatus(status, objectStatus);
}

}  // namespace nTOVAL100
