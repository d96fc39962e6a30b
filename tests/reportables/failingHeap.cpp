/*
 * Counts each request made through the operator new forms replaced here, passes it to malloc, and
 * can answer one chosen request with null. The throwing forms turn that null into std::bad_alloc,
 * while the nothrow forms return it. All of them share the same counters, so the failure lands on
 * whichever form makes the chosen request. It clears its own trigger, and later requests reach
 * malloc again.
 */
#include "failingHeap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<unsigned long> gAllocations{0};
std::atomic<long> gLive{0};
// The allocation count at which the next failure happens; 0 for none.
std::atomic<unsigned long> gFailAt{0};
std::atomic<unsigned long> gLargest{0};

void* allocate(std::size_t size) {
  const unsigned long number = ++gAllocations;
  if (size > gLargest.load()) gLargest = size;
  if (number == gFailAt.load()) {
    gFailAt = 0;
    return nullptr;
  }
  // malloc(0) may return null, which would pass for a failed allocation.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++gLive;
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  --gLive;
  std::free(block);
}

}  // namespace

namespace failingHeap {

// With 10 requests counted, failNth(2) stores 12, so request 11 passes and 12 fails.
void failNth(unsigned long n) { gFailAt = gAllocations.load() + n; }
void reset() { gFailAt = 0; }
unsigned long allocationCount() { return gAllocations.load(); }
long liveCount() { return gLive.load(); }
unsigned long takeLargestRequest() { return gLargest.exchange(0); }

}  // namespace failingHeap

void* operator new(std::size_t size) {
  void* block = allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
