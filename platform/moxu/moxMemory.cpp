// Memory of the platform stand-in: the C heap, 16-byte aligned, with fault injection for tests.
#include "../../source/platform/moxMemory.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "moxSystem.h"
#include "moxuTesting.h"

namespace {

// The counters below cost a locked instruction or two per allocation and free, so they run only
// once a test has armed them: by injecting a fault or by reading a count (a leak check reads the
// count before the work it checks). Armed, they stay armed. Every allocation and free after the
// arming is counted, so the difference of two reads is exact; a block made before and freed
// after it lowers the live count, which only its difference to an earlier read tells anything
// about.
std::atomic<bool> gArmed{false};
void arm() {
  if (!gArmed.load(std::memory_order_relaxed)) gArmed.store(true);
}

std::atomic<unsigned long> gAllocations{0};
std::atomic<long> gLiveBlocks{0};
// Largest size asked for since the last takeLargestAllocation.
std::atomic<std::size_t> gLargest{0};
// Fault injection: the allocation with this serial number fails (0: none) ...
std::atomic<unsigned long> gFailSerial{0};
// ... and every allocation with a serial number above this one fails (0: none).
std::atomic<unsigned long> gFailAfterSerial{0};

// ... and the allocation with this serial number waits gStallMilliseconds first (0: none).
std::atomic<unsigned long> gStallSerial{0};
std::atomic<unsigned int> gStallMilliseconds{0};

bool shouldFail(unsigned long serial) {
  const unsigned long nth = gFailSerial.load();
  if (nth != 0 && serial == nth) return true;
  const unsigned long after = gFailAfterSerial.load();
  return after != 0 && serial > after;
}

void* allocateAligned(std::size_t size, std::size_t alignment, long* status) {
  const bool armed = gArmed.load(std::memory_order_relaxed);
  bool fails = false;
  if (armed) {
    const unsigned long serial = ++gAllocations;
    if (serial == gStallSerial.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(gStallMilliseconds.load()));
    std::size_t largest = gLargest.load(std::memory_order_relaxed);
    while (size > largest && !gLargest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
    fails = shouldFail(serial);
  }
  if (alignment < 16) alignment = 16;
  if ((alignment & (alignment - 1)) != 0) alignment = 16;
  void* block = nullptr;
  if (!fails) {
    std::size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded < size) rounded = 0;  // overflow: refuse below
    if (rounded == 0 && size == 0) rounded = alignment;
    if (rounded != 0) block = moxuSystem::alignedAllocate(rounded, alignment);
  }
  if (block == nullptr) {
    if (status != nullptr && *status >= 0) *status = kMoxStatusMemoryNotAvailable;
    return nullptr;
  }
  if (armed) ++gLiveBlocks;
  return block;
}

}  // namespace

void* _memNewUsingCRT(std::size_t size, tMemAllocationFlags, long* status) { return allocateAligned(size, 16, status); }

void _memDelete(void* block) {
  if (block == nullptr) return;
  if (gArmed.load(std::memory_order_relaxed)) --gLiveBlocks;
  moxuSystem::alignedFree(block);
}

void* tMemBlockReferenceBase::allocate(std::size_t size, unsigned int, long* status, tMemAllocationFlags,
                                       std::size_t alignment) {
  _block = allocateAligned(size, alignment, status);
  return _block;
}

void* tMemBlockReferenceBase::getPointer(long*) const { return _block; }

namespace moxuTesting {

void failNthAllocation(unsigned long n) {
  arm();
  gFailSerial = n == 0 ? 0 : gAllocations.load() + n;
}

void stallNthAllocation(unsigned long n, unsigned int milliseconds) {
  arm();
  gStallMilliseconds = milliseconds;
  gStallSerial = n == 0 ? 0 : gAllocations.load() + n;
}

void failAllocationsAfter(unsigned long n) {
  arm();
  gFailAfterSerial = gAllocations.load() + n;
}

void resetAllocationFaults() {
  gFailSerial = 0;
  gFailAfterSerial = 0;
  gStallSerial = 0;
}

unsigned long allocationCount() {
  arm();
  return gAllocations.load();
}

long liveBlockCount() {
  arm();
  return gLiveBlocks.load();
}

std::size_t takeLargestAllocation() {
  arm();
  return gLargest.exchange(0);
}

}  // namespace moxuTesting
