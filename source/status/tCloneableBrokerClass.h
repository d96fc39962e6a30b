// The machinery of tBrokerClass plus the clone every cloneable registered class shares. The copy
// step is K's ___assignForClone(source, status), by default K's copy assignment; a class whose
// copy can fail (a container that cannot grow, a part that cannot be copied) declares its own,
// public, and reports the failure in status.
#pragma once

#include "../platform/iCloneable.h"
#include "tBrokerClass.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

template <typename K, typename tInterface>
class tCloneableBrokerClass : public tBrokerClass<K, tInterface> {
 public:
  // A new instance of K's registered class holding a copy of this object, as its iCloneable part;
  // null when the status is negative or turns negative on the way (the half-made copy is gone).
  nLUMO100::iCloneable* clone(long& status) const override {
    if (status < 0) return nullptr;
    nLUMO100::tObject* instance = K::staticGetClass(status).newInstance(status);
    K* copy = instance == nullptr ? nullptr : static_cast<K*>(instance->___CPPKRLDynamicCast(&K::___classID));
    if (copy == nullptr) {
      foldStatus(status, kStatusInterfaceNotOffered);
      deleteThroughBroker(instance, status);
      return nullptr;
    }
    copy->___assignForClone(static_cast<const K&>(*this), status);
    if (status < 0) {
      delete copy;
      return nullptr;
    }
    return copy;
  }

  // The copy step of clone: K's copy assignment.
  void ___assignForClone(const K& source, long&) { static_cast<K&>(*this) = source; }

 protected:
  tCloneableBrokerClass() = default;
  tCloneableBrokerClass(const tCloneableBrokerClass&) = default;
  tCloneableBrokerClass& operator=(const tCloneableBrokerClass&) = default;
  ~tCloneableBrokerClass() override = default;
};

}  // namespace nTOVAL100
