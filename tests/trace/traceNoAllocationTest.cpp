// Appending, ending and prefixing lines allocate nothing: neither from the platform allocator nor
// from the C++ heap.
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

// Drops every chunk without allocating.
class tCountingDestination : public tovaluTest::tRecordingTraceDestination {
 public:
  using tRecordingTraceDestination::put;
  nTOVAL100::iTraceDestination& put(const char*) override {
    ++chunks;
    return *this;
  }
  unsigned long chunks = 0;
};

TEST(TraceNoAllocation, AppendPrefixAndEndlAllocateNothing) {
  tCountingDestination destination;
  nTOVAL100::tTrace trace;
  trace.setDestination(destination);
  trace.enableTimeStamp();
  trace.enableTimeDelta();
  trace.enableThreadId();
  trace.enableVerbosity();
  trace.enableComponentVersion();
  const std::string longText(700, 'z');

  const unsigned long heapBefore = gHeapAllocations.load();
  const unsigned long platformBefore = moxuTesting::allocationCount();
  moxuTesting::failAllocationsAfter(0);  // any platform allocation would also fail visibly
  for (int i = 0; i < 100; ++i) {
    trace.putPrefix("component", tSSVersion(0x1A30C0D5u), 42, "dir/file.cpp", 105, nTOVAL100::tTrace::kTraceLine)
        .put("sixty characters of text, more or less, for an ordinary line")
        .put(longText.c_str())
        .put("a\nb", 3)
        .endl();
    trace.putPrefix("component", tSSVersion(), 1, "f", 1, nTOVAL100::tTrace::kTraceLine).put("rejected").endl();
  }
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(gHeapAllocations.load(), heapBefore);
  EXPECT_EQ(moxuTesting::allocationCount(), platformBefore);
  EXPECT_GT(destination.chunks, 300u);
}

}  // namespace
