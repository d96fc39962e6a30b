// The executable that links failingHeap.cpp replaces the global operator new with one that can be
// made to fail, so the tests reach the paths where a standard container or string cannot grow.
#pragma once

namespace failingHeap {

// Makes the nth allocation through operator new from now throw std::bad_alloc (1 is the next).
void failNth(unsigned long n);
// Ends the fault injection.
void reset();
// Allocations made through operator new since the process started, and those not yet freed.
unsigned long allocationCount();
long liveCount();
// The largest single request since the last call (which starts a new measurement).
unsigned long takeLargestRequest();

}  // namespace failingHeap
