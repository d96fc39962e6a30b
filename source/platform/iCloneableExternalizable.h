// Broker interface joining iCloneable and iExternalizable.
#pragma once

#include "iCloneable.h"
#include "iExternalizable.h"

namespace nLUMO100 {

class LUMOU_API iCloneableExternalizable : public iCloneable, public iExternalizable {
 public:
  static void* ___classID;

  void* ___CPPKRLDynamicCast(tClassID classID) override;
  const void* ___CPPKRLDynamicCast(tClassID classID) const override;
  // Answers for iCloneableExternalizable, iCloneable, iExternalizable and tObject.
  static void* ___CPPKRLCast(iCloneableExternalizable* p, tClassID classID);
  static const void* ___CPPKRLCast(const iCloneableExternalizable* p, tClassID classID);
};

}  // namespace nLUMO100
