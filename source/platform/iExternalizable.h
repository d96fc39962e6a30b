// Broker interface of objects that write themselves to and read themselves from object streams.
#pragma once

#include "tObject.h"

namespace nLUMO100 {

class iObjectWriter;
class iObjectReader;

class LUMOU_API iExternalizable : public virtual tObject {
 public:
  static void* ___classID;

  virtual void writeExternal(iObjectWriter& writer, long& status) const = 0;
  virtual void readExternal(iObjectReader& reader, long& status) = 0;

  void* ___CPPKRLDynamicCast(tClassID classID) override;
  const void* ___CPPKRLDynamicCast(tClassID classID) const override;
  static void* ___CPPKRLCast(iExternalizable* p, tClassID classID);
  static const void* ___CPPKRLCast(const iExternalizable* p, tClassID classID);
};

}  // namespace nLUMO100
