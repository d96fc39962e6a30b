// putf with integer and string conversions, and the integer, pointer, version and hex-dump
// outputs, allocate nothing: neither from the platform allocator nor from the C++ heap.
#include <gtest/gtest.h>

#include <string>

#include "moxuTesting.h"
#include "countingHeap.h"
#include "trace/tTrace.h"
#include "uncheckedPutf.h"

namespace {

using tovaluTest::tCountingDestination;

TEST(PutfNoAllocation, IntegerAndStringConversionsAllocateNothing) {
  tCountingDestination destination;
  nTOVAL100::tTrace trace;
  trace.setDestination(destination);
  const std::string longText(1500, 'q');
  const unsigned char bytes[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

  const unsigned long heapBefore = tovaluTest::heapAllocationCount();
  const unsigned long platformBefore = moxuTesting::allocationCount();
  moxuTesting::failAllocationsAfter(0);  // a platform allocation would also show in the text
  for (int i = 0; i < 50; ++i) {
    trace.putf("%d %5i %-8u|%#x %#X %#o %hd %ld %+d % d %05d %.3d %*d %-*.*d|", i, -i, 7u, 255u, 255u, 8u, 70000, 5L, 1,
               2, 3, 4, 6, 5, 7, 8, 9);
    trace.putf("%s|%.2s|%10s|%-10s|%ls|%c%p%%|", "text", "text", "t", "t", L"wide", 'c', static_cast<void*>(&trace));
    tovaluTest::uncheckedPutf(trace, "%q");
    trace.putf("%s", longText.c_str());
    trace.put(42u, 16).put(-42l, 2).put(true).put(static_cast<const void*>(bytes)).put(tSSVersion(0x1A30C0D5u));
    trace.put(bytes, sizeof bytes, 4).endl();
  }
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(tovaluTest::heapAllocationCount(), heapBefore);
  EXPECT_EQ(moxuTesting::allocationCount(), platformBefore);
  EXPECT_GE(destination.chunks, 50u * 7);  // the text really was formatted and sent
}

}  // namespace
