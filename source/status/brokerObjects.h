// Handling of broker objects the library owns: deleting them through their class, copying them
// through an interface, and the factory and deleter of the abstract registered names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../platform/iCloneable.h"
#include "../platform/moxTypes.h"
#include "../platform/tClass.h"
#include "../platform/tObject.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

// Deletes object through the broker: its tObject part, that part's class, the class's
// deleteInstance. The deletion runs with a status of its own, whose code is folded into status by
// the acceptance rule. A null object is ignored.
TOVALU_API void deleteThroughBroker(nLUMO100::tObject* object, long& status);
// The same where nothing is left to report the deletion's code to.
TOVALU_API void deleteThroughBroker(nLUMO100::tObject* object);

// A clone of source with its class recorded as found by name, as its part of the interface
// classID (the address of that interface's ___classID), or null: -89000 when source is not
// cloneable or the clone does not offer the interface (the clone is then deleted through the
// broker), the clone's own code otherwise. Nothing happens when status is negative.
TOVALU_API void* copyThroughInterface(const nLUMO100::tObject& source, nLUMO100::tClassID classID, long& status);

template <typename tInterface>
tInterface* copyThroughInterface(const nLUMO100::tObject& source, long& status) {
  return static_cast<tInterface*>(copyThroughInterface(source, &tInterface::___classID, status));
}

// 1 when the classes of a and b (getClass, with status) have equal non-null first words, else 0:
// the first step of every isEquivalent.
TOVALU_API std::uint32_t haveSameClass(const nLUMO100::tObject& a, const nLUMO100::tObject& b, long& status);

// Memory of a broker object of the library, from the platform allocator: null when it is not
// available (with -50352 in status, when given), and nothing allocated when status is already
// negative.
TOVALU_API void* allocateBrokerObject(std::size_t size, tMemAllocationFlags flags, long* status);

// The class {&K::___myClassImplementation, 0}: what K::staticGetClass gives.
template <typename K>
nLUMO100::tClass staticClassOf() {
  return nLUMO100::tClass(&K::___myClassImplementation, 0);
}

// The cast step of one class or interface K in a cast chain: p as K for K's own class ID,
// otherwise whatever tNext (the next class up the chain) answers. Null for a null p.
template <typename K, typename tNext>
void* castInChain(K* p, nLUMO100::tClassID classID) {
  if (p == nullptr) return nullptr;
  if (classID == &K::___classID) return p;
  return tNext::___CPPKRLCast(p, classID);
}

// Factory and deleter registered for the abstract names: both set -88306 unless the status is
// already negative; neither makes nor deletes anything.
TOVALU_API nLUMO100::tObject* abstractClassFactory(long& status);
TOVALU_API void abstractClassDeleter(nLUMO100::tObject* object, long& status);

}  // namespace nTOVAL100
