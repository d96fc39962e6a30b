// Memory services of the platform layer.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

// Allocates size bytes (16-byte aligned). On failure returns null and, when status is given and
// not negative, stores kMoxStatusMemoryNotAvailable there. A size of 0 gives a valid unique block.
MOXU_API void* _memNewUsingCRT(std::size_t size, tMemAllocationFlags flags, long* status);

// Frees a block from _memNewUsingCRT or tMemBlockReferenceBase::allocate; null is ignored.
MOXU_API void _memDelete(void* block);

// A reference to a memory block. It does not own the block: blocks go back with _memDelete.
class MOXU_API tMemBlockReferenceBase {
 public:
  tMemBlockReferenceBase() = default;
  explicit tMemBlockReferenceBase(void* block) : _block(block) {}

  // Allocates a block of size bytes aligned to alignment (a power of two, at least 16 is used)
  // and makes it the referenced block. noHeap is accepted for compatibility and ignored.
  // Returns the block, or null on failure (status as for _memNewUsingCRT).
  void* allocate(std::size_t size, unsigned int noHeap, long* status, tMemAllocationFlags flags, std::size_t alignment);

  // The referenced block (null when none). status may be null.
  void* getPointer(long* status) const;

  void setPointer(void* block) { _block = block; }

 private:
  void* _block = nullptr;
};

template <typename T>
class tMemBlockReferenceTemplate : public tMemBlockReferenceBase {
 public:
  tMemBlockReferenceTemplate() = default;
  explicit tMemBlockReferenceTemplate(T* block) : tMemBlockReferenceBase(block) {}

  T* get() const { return static_cast<T*>(getPointer(nullptr)); }
};
