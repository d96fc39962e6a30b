/*
 * Deletes, clones and compares broker objects by asking each object for its own class instead of
 * relying on its C++ type. A copy goes from the source's iCloneable part through clone and the
 * recording of its class to the requested interface; if a step after cloning fails, the copy is
 * deleted through the broker again. Codes from these steps end up in the caller's status.
 */
#include "brokerObjects.h"

#include <string>

#include "../platform/moxMemory.h"
#include "containerGrowth.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

void deleteThroughBroker(nLUMO100::tObject* object, long& status) {
  if (object == nullptr) return;
  nLUMO100::tObject* part = object->___ORBGetTObject();
  // Starts at 0, so a failure already in status is not handed to getClass and deleteInstance.
  long deletion = 0;
  const nLUMO100::tClass objectClass = part->getClass(deletion);
  objectClass.deleteInstance(part, deletion);
  foldStatus(status, deletion);
}

void deleteThroughBroker(nLUMO100::tObject* object) {
  long dropped = 0;
  deleteThroughBroker(object, dropped);
}

namespace {

// A clone made by a class's clone records the class as staticGetClass gives it (second word 0);
// the copy records the class as found by name, like an object read from a stream.
void recordClassFoundByName(nLUMO100::iCloneable& copy, long& status) {
  nLUMO100::tClass recorded = copy.getTObjectClass(status);
  if (recorded.getSecondWord() != 0) return;
  if (!growContainer([&] {
        const std::string name = copy.getClass(status).getName(status);
        recorded = nLUMO100::tClass::forName(name, status);
      })) {
    foldStatus(status, kStatusMemoryNotAvailable);
  }
  copy.setTObjectClass(recorded, status);
}

}  // namespace

void* copyThroughInterface(const nLUMO100::tObject& source, nLUMO100::tClassID classID, long& status) {
  if (status < 0) return nullptr;
  // The void pointer may become an iCloneable only because that same class ID was asked for; a
  // pointer to another part would be misread.
  const auto* cloneable = static_cast<const nLUMO100::iCloneable*>(
      source.___ORBGetTObject()->___CPPKRLDynamicCast(&nLUMO100::iCloneable::___classID));
  if (cloneable == nullptr) {
    foldStatus(status, kStatusInterfaceNotOffered);
    return nullptr;
  }
  nLUMO100::iCloneable* copy = cloneable->clone(status);
  if (copy == nullptr) return nullptr;
  void* result = nullptr;
  if (status >= 0) recordClassFoundByName(*copy, status);
  if (status >= 0) {
    result = copy->___CPPKRLDynamicCast(classID);
    if (result == nullptr) foldStatus(status, kStatusInterfaceNotOffered);
  }
  // The result is null here when recording the class or the cast failed; nobody else holds the
  // clone, so it would leak.
  if (result == nullptr) deleteThroughBroker(copy, status);
  return result;
}

std::uint32_t haveSameClass(const nLUMO100::tObject& a, const nLUMO100::tObject& b, long& status) {
  const nLUMO100::tClass classOfA = a.getClass(status);
  const nLUMO100::tClass classOfB = b.getClass(status);
  // Two unknown classes, both with a null first word, give 0 even if they compare equal.
  return classOfA.getImplementation() != nullptr && classOfA == classOfB ? 1 : 0;
}

void* allocateBrokerObject(std::size_t size, tMemAllocationFlags flags, long* status) {
  if (status != nullptr && *status < 0) return nullptr;
  return _memNewUsingCRT(size, flags, status);
}

nLUMO100::tObject* abstractClassFactory(long& status) {
  foldStatus(status, kStatusAbstractClass);
  return nullptr;
}

void abstractClassDeleter(nLUMO100::tObject*, long& status) { foldStatus(status, kStatusAbstractClass); }

}  // namespace nTOVAL100
