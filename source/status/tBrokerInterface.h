// The members every registered broker interface of the library has, written once: its class ID,
// the registration of its abstract name (defined in the start-up table), staticGetClass, and the
// casts that answer for the interface's own class ID and hand every other request to tNext, the
// next class up its chain. Used inside the class body:
//
//   class TOVALU_API iMyInterface : public virtual nLUMO100::tObject {
//    public:
//     TOVALU_BROKER_INTERFACE(iMyInterface, nLUMO100::tObject)
//     ...
//   };
//
// The interface's source file defines ___classID.
#pragma once

#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "brokerObjects.h"

#define TOVALU_BROKER_INTERFACE(tInterface, tNext)                                                                     \
  static void* ___classID;                                                                                             \
  /* The registration of the abstract name; its factory and deleter refuse with -88306. */                             \
  static const nLUMO100::tClassImplementation ___myClassImplementation;                                                \
  static nLUMO100::tClass staticGetClass(long&) { return ::nTOVAL100::staticClassOf<tInterface>(); }                   \
  static nLUMO100::tClass staticGetClass() { return ::nTOVAL100::staticClassOf<tInterface>(); }                        \
  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override { return ___CPPKRLCast(this, classID); }             \
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override { return ___CPPKRLCast(this, classID); } \
  static void* ___CPPKRLCast(tInterface* p, nLUMO100::tClassID classID) {                                              \
    return ::nTOVAL100::castInChain<tInterface, tNext>(p, classID);                                                    \
  }                                                                                                                    \
  static const void* ___CPPKRLCast(const tInterface* p, nLUMO100::tClassID classID) {                                  \
    return ::nTOVAL100::castInChain<tInterface, tNext>(const_cast<tInterface*>(p), classID);                           \
  }
