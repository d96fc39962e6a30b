// The first steps of isEquivalent for reportables that hold data: both classes known and equal,
// then the other object cast to the own class.
#pragma once

#include "brokerObjects.h"
#include "iVariantReportable.h"
#include "tStatus2.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

// other as a K when it is of self's registered class, else null. A class that is not known, a
// different class or a negative status give null; an object of the class that does not cast to K
// gives -89000 unless the status is already negative.
template <class K>
const K* equivalentPeer(const K& self, const iVariantReportable& other, tStatus2& status) {
  long& code = status.getCodeReference();
  if (haveSameClass(other, self, code) == 0 || code < 0) return nullptr;
  const K* peer = static_cast<const K*>(other.___CPPKRLDynamicCast(&K::___classID));
  if (peer == nullptr) foldStatus(code, kStatusInterfaceNotOffered);
  return peer;
}

}  // namespace nTOVAL100
