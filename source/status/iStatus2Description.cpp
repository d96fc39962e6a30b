/*
 * Gives description classes their shared base behaviour: a class identity, a cast chain, an empty
 * default text and allocation from the platform allocator. A cast enters through the virtual
 * function, is tested against this class's ID and otherwise moves up to the base interface. Every
 * form of new ends in allocateBrokerObject and every form of delete in _memDelete, so blocks
 * return to the allocator they came from.
 */
#include "iStatus2Description.h"

#include "../platform/moxMemory.h"
#include "brokerObjects.h"

namespace nTOVAL100 {

// Casts compare the address of this variable, not its value, so it can stay null.
void* iStatus2Description::___classID = nullptr;

nLUMO100::tClass iStatus2Description::staticGetClass(long&) { return staticClassOf<iStatus2Description>(); }
nLUMO100::tClass iStatus2Description::staticGetClass() { return staticClassOf<iStatus2Description>(); }

// A size of 0 leaves the buffer untouched, so the caller gets no terminator then.
void iStatus2Description::toString(char* buffer, unsigned long size) const {
  if (buffer != nullptr && size != 0) buffer[0] = '\0';
}

void* iStatus2Description::___CPPKRLDynamicCast(nLUMO100::tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iStatus2Description::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

void* iStatus2Description::___CPPKRLCast(iStatus2Description* p, nLUMO100::tClassID classID) {
  if (p == nullptr) return nullptr;
  // The result is a void pointer to exactly this class's part; convert it back to
  // iStatus2Description and no other type.
  if (classID == &iStatus2Description::___classID) return p;
  return nLUMO100::iCloneableExternalizable::___CPPKRLCast(p, classID);
}
const void* iStatus2Description::___CPPKRLCast(const iStatus2Description* p, nLUMO100::tClassID classID) {
  // Dropping const selects the overload above; without it this function would call itself
  // endlessly.
  return ___CPPKRLCast(const_cast<iStatus2Description*>(p), classID);
}

namespace {
void* allocate(std::size_t size, tMemAllocationFlags flags, long* status) {
  return allocateBrokerObject(size, flags, status);
}
}  // namespace

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// callers must check it.
void* iStatus2Description::operator new(std::size_t size) noexcept { return allocate(size, 0, nullptr); }
void* iStatus2Description::operator new(std::size_t size, tMemAllocationFlags flags) noexcept {
  return allocate(size, flags, nullptr);
}
void* iStatus2Description::operator new(std::size_t size, tMemAllocationFlags flags, long* status) noexcept {
  return allocate(size, flags, status);
}
void* iStatus2Description::operator new[](std::size_t size) noexcept { return allocate(size, 0, nullptr); }
void* iStatus2Description::operator new[](std::size_t size, tMemAllocationFlags flags) noexcept {
  return allocate(size, flags, nullptr);
}
void* iStatus2Description::operator new[](std::size_t size, tMemAllocationFlags flags, long* status) noexcept {
  return allocate(size, flags, status);
}
void iStatus2Description::operator delete(void* block) noexcept { _memDelete(block); }
// The forms with extra parameters match the new forms above: the language calls them when a
// constructor throws.
void iStatus2Description::operator delete(void* block, tMemAllocationFlags) noexcept { _memDelete(block); }
void iStatus2Description::operator delete(void* block, tMemAllocationFlags, long*) noexcept { _memDelete(block); }
void iStatus2Description::operator delete[](void* block) noexcept { _memDelete(block); }
void iStatus2Description::operator delete[](void* block, tMemAllocationFlags) noexcept { _memDelete(block); }
void iStatus2Description::operator delete[](void* block, tMemAllocationFlags, long*) noexcept { _memDelete(block); }

}  // namespace nTOVAL100
