// putf with integer and string conversions, and the integer, pointer, version and hex-dump
// outputs, allocate nothing: neither from the platform allocator nor from the C++ heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"

namespace {
std::atomic<unsigned long> gHeapAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++gHeapAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The non-throwing form too (the platform layer uses it), so that every delete below frees what
// malloc gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gHeapAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Counts chunks without allocating.
class tCountingDestination : public tovaluTest::tRecordingTraceDestination {
 public:
  using tRecordingTraceDestination::put;
  nTOVAL100::iTraceDestination& put(const char*) override {
    ++chunks;
    return *this;
  }
  unsigned long chunks = 0;
};

TEST(PutfNoAllocation, IntegerAndStringConversionsAllocateNothing) {
  tCountingDestination destination;
  nTOVAL100::tTrace trace;
  trace.setDestination(destination);
  const std::string longText(1500, 'q');
  const unsigned char bytes[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

  const unsigned long heapBefore = gHeapAllocations.load();
  const unsigned long platformBefore = moxuTesting::allocationCount();
  moxuTesting::failAllocationsAfter(0);  // a platform allocation would also show in the text
  for (int i = 0; i < 50; ++i) {
    trace.putf("%d %5i %-8u|%#x %#X %#o %hd %ld %+d % d %05d %.3d %*d %-*.*d|", i, -i, 7u, 255u, 255u, 8u, 70000, 5L,
               1, 2, 3, 4, 6, 5, 7, 8, 9);
    trace.putf("%s|%.2s|%10s|%-10s|%ls|%c%p%%|%q", "text", "text", "t", "t", L"wide", 'c',
               static_cast<void*>(&trace));
    trace.putf("%s", longText.c_str());
    trace.put(42u, 16).put(-42l, 2).put(true).put(static_cast<const void*>(bytes)).put(tSSVersion(0x1A30C0D5u));
    trace.put(bytes, sizeof bytes, 4).endl();
  }
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(gHeapAllocations.load(), heapBefore);
  EXPECT_EQ(moxuTesting::allocationCount(), platformBefore);
  EXPECT_GE(destination.chunks, 50u * 7);  // the text really was formatted and sent
}

}  // namespace
