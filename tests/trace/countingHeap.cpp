#include "countingHeap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<unsigned long> gHeapAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++gHeapAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The non-throwing form too (the platform layer uses it), so that every delete frees what malloc
// gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gHeapAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tovaluTest {
unsigned long heapAllocationCount() { return gHeapAllocations.load(); }
}  // namespace tovaluTest
