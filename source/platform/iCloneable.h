// Broker interface of objects that can copy themselves.
#pragma once

#include "tObject.h"

namespace nLUMO100 {

class LUMOU_API iCloneable : public virtual tObject {
 public:
  static void* ___classID;

  // A copy of this object; null on failure (status tells why).
  virtual iCloneable* clone(long& status) const = 0;

  void* ___CPPKRLDynamicCast(tClassID classID) override;
  const void* ___CPPKRLDynamicCast(tClassID classID) const override;
  static void* ___CPPKRLCast(iCloneable* p, tClassID classID);
  static const void* ___CPPKRLCast(const iCloneable* p, tClassID classID);
};

}  // namespace nLUMO100
