// What the reportables that hold an ordered list of values share: the constructors of the
// library's usual set, the copy that can fail for lack of memory, isEquivalent value by value and
// the stream form of the list (a u32 count, then the values). A reportable K derives from
// tValueListReportable<K, tTraits> and adds its generateReport (and any field of its own).
// tTraits names the value type (tValue) and gives equal(a, b), write(writer, value, status) and
// read(reader, status); store(value) brings a value into its stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "iVariantReportable.h"
#include "reportableEquivalence.h"
#include "tCloneableBrokerClass.h"
#include "tErrorLocation.h"
#include "tStatus2.h"
#include "tStatusCodes.h"
#include "tValueList.h"

namespace nTOVAL100 {

template <class K, class tTraits>
class tValueListReportable : public tCloneableBrokerClass<K, iVariantReportable> {
 public:
  using tValue = typename tTraits::tValue;

  // 1 for an object of K's class with equal values in the same order, else 0. The classes are
  // compared first; an object of the class that does not cast to K gives -89000.
  std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const override {
    const K* peer = equivalentPeer(other, status);
    return peer != nullptr && haveEqualValues(*peer) ? 1 : 0;
  }
  // Nothing when the status is negative; otherwise the count and every value, each call given the
  // status.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override {
    if (status >= 0) writeValues(writer, status);
  }
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override { readValues(reader, status); }

  // The copy step of clone: the broker part and the values; -50352 when they cannot be copied.
  void ___assignForClone(const K& source, long& status) {
    nLUMO100::tObject::operator=(source);
    if (!_values.assign(source._values.values())) foldStatus(status, kStatusMemoryNotAvailable);
  }

 protected:
  tValueListReportable() = default;
  // The one value; an empty list when status is negative. Memory running out gives -50352 at
  // location.
  tValueListReportable(const tValue& value, tStatus2& status, const tErrorLocation& location) {
    if (status.getCode() < 0) return;
    if (!_values.assignOne(tTraits::store(value))) setError(status, kStatusMemoryNotAvailable, location);
  }
  // A copy of values, made whatever the status. Memory running out gives -50352 at location.
  tValueListReportable(const std::vector<tValue>& values, tStatus2& status, const tErrorLocation& location) {
    if (!_values.assign(values)) setError(status, kStatusMemoryNotAvailable, location);
    _values.transform(tTraits::store);
  }
  // The values; the broker part starts fresh. A failed copy leaves the list empty and failed.
  tValueListReportable(const tValueListReportable& other)
      : tCloneableBrokerClass<K, iVariantReportable>(), _values(other._values) {}
  // The broker part and the values. A failed copy keeps the values and marks the list failed,
  // which the next readExternal reports.
  tValueListReportable& operator=(const tValueListReportable& other) {
    if (this == &other) return *this;
    nLUMO100::tObject::operator=(other);
    _values = other._values;
    return *this;
  }
  ~tValueListReportable() override = default;

  // other as a K when it is of this object's registered class, else null (see isEquivalent).
  const K* equivalentPeer(const iVariantReportable& other, tStatus2& status) const {
    return nTOVAL100::equivalentPeer(static_cast<const K&>(*this), other, status);
  }
  bool haveEqualValues(const tValueListReportable& other) const {
    if (other._values.size() != _values.size()) return false;
    for (std::size_t i = 0; i < _values.size(); ++i) {
      if (!tTraits::equal(_values[i], other._values[i])) return false;
    }
    return true;
  }
  void writeValues(nLUMO100::iObjectWriter& writer, long& status) const {
    _values.write(writer, status, tTraits::write);
  }
  void readValues(nLUMO100::iObjectReader& reader, long& status) { _values.read(reader, status, tTraits::read); }

  tValueList<tValue> _values;
};

}  // namespace nTOVAL100
