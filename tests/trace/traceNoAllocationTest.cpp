// Appending, ending and prefixing lines allocate nothing: neither from the platform allocator nor
// from the C++ heap.
#include <gtest/gtest.h>

#include <string>

#include "moxuTesting.h"
#include "countingHeap.h"
#include "trace/tTrace.h"

namespace {

using tovaluTest::tCountingDestination;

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

  const unsigned long heapBefore = tovaluTest::heapAllocationCount();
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
  EXPECT_EQ(tovaluTest::heapAllocationCount(), heapBefore);
  EXPECT_EQ(moxuTesting::allocationCount(), platformBefore);
  EXPECT_GT(destination.chunks, 300u);
}

}  // namespace
