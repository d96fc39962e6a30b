// Shared pieces of the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include "tovalu.h"

namespace tovaluBench {

// Receives every chunk and discards it, so a benchmark measures the trace's own cost.
class tDiscardingDestination : public nTOVAL100::tTraceDestinationBase {
 public:
  iTraceDestination& put(const char*, unsigned int) override { return *this; }
  iTraceDestination& put(const char* text) override {
    benchmark::DoNotOptimize(text);
    return *this;
  }
  const char* getDescription() const override { return "discarding destination"; }
};

// A trace of its own that sends every chunk to a destination that discards it.
struct tBenchTrace {
  tBenchTrace() { trace.setDestination(destination); }
  tDiscardingDestination destination;
  nTOVAL100::tTrace trace;
};

}  // namespace tovaluBench
