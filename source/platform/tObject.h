// The virtual base of every broker class: the recorded class and the cast chain.
#pragma once

#include "lumouExport.h"
#include "lumouTypes.h"
#include "tClass.h"

namespace nLUMO100 {

class LUMOU_API tObject {
 public:
  static void* ___classID;

  tObject() = default;
  tObject(const tObject& other) = default;
  virtual ~tObject();
  tObject& operator=(const tObject& other) = default;

  // The recorded class (first word null until set).
  tClass getTObjectClass(long& status) const;
  void setTObjectClass(const tClass& classValue, long& status);

  // The part of this object that belongs to the class or interface classID, or null.
  virtual void* ___CPPKRLDynamicCast(tClassID classID);
  virtual const void* ___CPPKRLDynamicCast(tClassID classID) const;
  virtual tClass getClass(long& status) const;
  virtual tObject* ___ORBGetTObject();
  virtual const tObject* ___ORBGetTObject() const;

  // The end of every cast chain: p itself for tObject's class ID, otherwise null.
  static void* ___CPPKRLCast(tObject* p, tClassID classID);
  static const void* ___CPPKRLCast(const tObject* p, tClassID classID);

 private:
  tClass _class;
};

}  // namespace nLUMO100
