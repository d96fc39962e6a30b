// The class machinery of a concrete registered broker class K, written once: K derives from
// tBrokerClass<K, tInterface> (or, when it is cloneable, from tCloneableBrokerClass) and declares
// only its class ID and its registration:
//
//   class tMyReportable : public tCloneableBrokerClass<tMyReportable, iVariantReportable> {
//    public:
//     static void* ___classID;                                              // in K's source file
//     static const nLUMO100::tClassImplementation ___myClassImplementation;  // in the start-up table
//     ...
//   };
//
// The template then gives K staticGetClass, the casts (K's own class ID, then tInterface's
// chain), getClass, the factory and deleter the registration names, and allocation through the
// platform allocator.
#pragma once

#include <cstddef>
#include <new>

#include "../platform/moxMemory.h"
#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../platform/tObject.h"
#include "brokerObjects.h"

namespace nTOVAL100 {

template <typename K, typename tInterface>
class tBrokerClass : public tInterface {
 public:
  // {&K::___myClassImplementation, 0}; the status is not used.
  static nLUMO100::tClass staticGetClass(long&) { return staticClassOf<K>(); }
  static nLUMO100::tClass staticGetClass() { return staticClassOf<K>(); }

  // p as K for K's class ID; otherwise tInterface's cast chain answers. Null for a null p.
  static void* ___CPPKRLCast(K* p, nLUMO100::tClassID classID) { return castInChain<K, tInterface>(p, classID); }
  static const void* ___CPPKRLCast(const K* p, nLUMO100::tClassID classID) {
    return castInChain<K, tInterface>(const_cast<K*>(p), classID);
  }
  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override {
    return ___CPPKRLCast(static_cast<K*>(this), classID);
  }
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override {
    return ___CPPKRLCast(static_cast<const K*>(this), classID);
  }

  // The class recorded in the tObject part; K's own class is recorded there first when none is
  // (and the status is not negative).
  nLUMO100::tClass getClass(long& status) const override {
    nLUMO100::tClass recorded = this->getTObjectClass(status);
    if (recorded.getImplementation() == nullptr && status >= 0) {
      recorded = staticGetClass(status);
      const_cast<tBrokerClass*>(this)->setTObjectClass(recorded, status);
    }
    return recorded;
  }

  // The factory of K's registration: a default-constructed K from the platform allocator, as its
  // tObject part; null when the status is negative or memory is not available.
  static nLUMO100::tObject* ___factory(long& status) {
    void* block = allocateBrokerObject(sizeof(K), 0, &status);
    if (block == nullptr) return nullptr;
    K* object = ::new (block) K();
    return object->___ORBGetTObject();
  }
  // The deleter of K's registration: destroys the object through its virtual destructor.
  static void ___deleter(nLUMO100::tObject* object, long& status) {
    if (status < 0 || object == nullptr) return;
    delete object;
  }

  // Allocation through the platform allocator; a failed allocation gives null, not an exception.
  static void* operator new(std::size_t size) noexcept { return allocateBrokerObject(size, 0, nullptr); }
  static void* operator new(std::size_t size, tMemAllocationFlags flags) noexcept {
    return allocateBrokerObject(size, flags, nullptr);
  }
  static void* operator new(std::size_t size, tMemAllocationFlags flags, long* status) noexcept {
    return allocateBrokerObject(size, flags, status);
  }
  static void operator delete(void* block) noexcept { _memDelete(block); }
  static void operator delete(void* block, tMemAllocationFlags) noexcept { _memDelete(block); }
  static void operator delete(void* block, tMemAllocationFlags, long*) noexcept { _memDelete(block); }

 protected:
  tBrokerClass() = default;
  tBrokerClass(const tBrokerClass&) = default;
  tBrokerClass& operator=(const tBrokerClass&) = default;
  ~tBrokerClass() override = default;
};

}  // namespace nTOVAL100
