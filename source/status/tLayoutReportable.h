// What the two layout reportables share: they hold no data, so a copy is a fresh object, two of
// one class are always equivalent, and their stream form is empty (inside a report item the
// broker records their class). Each class adds only its generateReport.
#pragma once

#include <cstdint>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "brokerObjects.h"
#include "iVariantReportable.h"
#include "tCloneableBrokerClass.h"
#include "tStatus2.h"

namespace nTOVAL100 {

template <typename K>
class tLayoutReportable : public tCloneableBrokerClass<K, iVariantReportable> {
 public:
  // 1 when other is of this object's class, else 0 (both classes taken with status).
  std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const override {
    return haveSameClass(other, *this, status.getCodeReference());
  }

  // Nothing is written or read, and the status is left alone.
  void writeExternal(nLUMO100::iObjectWriter&, long&) const override {}
  void readExternal(nLUMO100::iObjectReader&, long&) override {}

 protected:
  tLayoutReportable() = default;
  // A copy does not take the source's recorded class: K's copy constructor leaves the tObject
  // part default-constructed.
  tLayoutReportable(const tLayoutReportable&) : tCloneableBrokerClass<K, iVariantReportable>() {}
  // Assignment copies the tObject part (the recorded class) and nothing else.
  tLayoutReportable& operator=(const tLayoutReportable& other) {
    nLUMO100::tObject::operator=(other);
    return *this;
  }
  ~tLayoutReportable() override = default;
};

}  // namespace nTOVAL100
