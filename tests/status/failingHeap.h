// Test support for the description memory suite: the executable that links failingHeap.cpp
// replaces the global operator new with one that can fail on request, so that the growth of the
// standard containers inside the library runs out of memory where a test says.
#pragma once

namespace statusTest {

// Makes the nth throwing allocation from now fail with std::bad_alloc (0: none fail).
void failNthHeapAllocation(unsigned long n);
// Throwing allocations made since the process started.
unsigned long heapAllocationCount();

// Whether the replacement also serves the library's allocations: where one definition of operator
// new serves the whole process. On Windows each DLL keeps its runtime's, and only the test's own
// allocations are counted.
constexpr bool kHeapReplacementReachesTheLibrary =
#if defined(_WIN32)
    false;
#else
    true;
#endif

}  // namespace statusTest
