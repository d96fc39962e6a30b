#include "failingHeap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<unsigned long> gAllocations{0};
std::atomic<unsigned long> gFailAt{0};
}  // namespace

void* operator new(std::size_t size) {
  const unsigned long serial = ++gAllocations;
  if (serial == gFailAt.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The non-throwing form never fails on request; it is replaced so that every delete frees what
// malloc gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace statusTest {

void failNthHeapAllocation(unsigned long n) { gFailAt = n == 0 ? 0 : gAllocations.load() + n; }
unsigned long heapAllocationCount() { return gAllocations.load(); }

}  // namespace statusTest
