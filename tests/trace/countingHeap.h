// Test support for the no-allocation suites: the executable that links countingHeap.cpp replaces
// the global allocation functions with counting ones, and this destination counts chunks without
// allocating.
#pragma once

#include "tRecordingTraceDestination.h"

namespace tovaluTest {

// Allocations made through the global operator new (both forms) since the process started.
unsigned long heapAllocationCount();

class tCountingDestination : public tRecordingTraceDestination {
 public:
  using tRecordingTraceDestination::put;
  nTOVAL100::iTraceDestination& put(const char*) override {
    ++chunks;
    return *this;
  }
  unsigned long chunks = 0;
};

}  // namespace tovaluTest
