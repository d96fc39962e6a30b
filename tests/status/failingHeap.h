// Test support for the description memory suite: the executable that links failingHeap.cpp
// replaces the global operator new with one that can fail on request, so that the growth of the
// standard containers inside the library runs out of memory where a test says.
#pragma once

#include "tHeapReplacement.h"

namespace statusTest {

using tovaluTest::kHeapReplacementReachesTheLibrary;

// Makes the nth throwing allocation from now fail with std::bad_alloc (0: none fail).
void failNthHeapAllocation(unsigned long n);
// Throwing allocations made since the process started.
unsigned long heapAllocationCount();

}  // namespace statusTest
