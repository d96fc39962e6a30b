// Cost of the value outputs, of putf against the C library's snprintf, and of the default filter.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "tovalu.h"

namespace {

// Both put overloads return the object itself, so chained output keeps working while nothing is
// stored. DoNotOptimize makes the text count as used, which keeps the compiler from dropping the
// work that produced it.
class tDiscardingDestination : public nTOVAL100::iTraceDestination {
 public:
  iTraceDestination& put(const char*, unsigned int) override { return *this; }
  iTraceDestination& put(const char* text) override {
    benchmark::DoNotOptimize(text);
    return *this;
  }
  void configure(int, char** const) override {}
  char* inquire(char* buffer, unsigned int, unsigned int* needed) override {
    if (needed != nullptr) *needed = 1;
    return buffer;
  }
  unsigned long open() override { return 1; }
  void close() override {}
  const char* getDescription() const override { return "discarding destination"; }
};

// A trace of its own that sends every chunk to a destination that discards it.
struct tBenchTrace {
  tBenchTrace() { trace.setDestination(destination); }
  // Must stay declared before trace: members are destroyed in reverse order, so the trace goes
  // first and its destination outlives it.
  tDiscardingDestination destination;
  nTOVAL100::tTrace trace;
};

void BM_PutUnsignedLong(benchmark::State& state) {
  tBenchTrace t;
  // Ten-digit values that stay within 32 bits, as most traced numbers do.
  unsigned long v = 1234567890ul;
  for (auto _ : state) {
    t.trace.put(v, 10);
    // Changes the value on every pass. It climbs by 7919 for about 349215 steps, peaks below
    // 4000007919 and then restarts, so it never exceeds the 32-bit maximum of 4294967295.
    v = v < 4000000000ul ? v + 7919 : 1234567890ul;
  }
}

void BM_PutDouble(benchmark::State& state) {
  tBenchTrace t;
  double v = 3.14159265358979;
  for (auto _ : state) {
    t.trace.put(v);
    // A new value each time keeps the loop from formatting one constant over and over.
    v += 1.25;
  }
}

void BM_PutfThreeIntegers(benchmark::State& state) {
  tBenchTrace t;
  int i = 0;
  for (auto _ : state) {
    // With i = 1 this produces "1 4000000001 bef0". No endl follows, so ending a line is not part
    // of the loop.
    t.trace.putf("%d %u %x", i, 4000000000u + static_cast<unsigned int>(i), 0xBEEF + i);
    ++i;
  }
}

// Formats the same arguments as the putf benchmark straight into a local buffer, which leaves out
// the trace and its destination.
void BM_FormatEngineThreeIntegers(benchmark::State& state) {
  char buffer[1024];
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nTOVAL100::tFormatEngine::formatArguments(
        buffer, sizeof buffer, "%d %u %x", i, 4000000000u + static_cast<unsigned int>(i), 0xBEEF + i));
    // Makes the compiler treat the buffer's contents as observed, so the formatted bytes cannot be
    // discarded as dead writes.
    benchmark::ClobberMemory();
    ++i;
  }
}

// The baseline: format string, arguments and buffer size match the format engine's loop, so the
// two times compare directly.
void BM_SnprintfThreeIntegers(benchmark::State& state) {
  char buffer[1024];
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(buffer, sizeof buffer, "%d %u %x", i, 4000000000u + static_cast<unsigned int>(i), 0xBEEF + i));
    benchmark::ClobberMemory();
    ++i;
  }
}

void BM_DefaultFilterPasses(benchmark::State& state) {
  tBenchTrace t;
  // Fetched once before the loop so that only passes is timed. The trace is never configured here,
  // so this is its start-up filter.
  const nTOVAL100::tTraceFilter* filter = t.trace.getFilter();
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter->passes("component", tSSVersion(0x1A30C0D5u), 42, "dir/file.cpp", 105));
  }
}

void BM_DefaultFilterRejects(benchmark::State& state) {
  tBenchTrace t;
  const nTOVAL100::tTraceFilter* filter = t.trace.getFilter();
  for (auto _ : state) {
    // Differs from the passing case only in the level: 5 is below the bound of 100, while 105 is
    // above it.
    benchmark::DoNotOptimize(filter->passes("component", tSSVersion(0x1A30C0D5u), 42, "dir/file.cpp", 5));
  }
}

}  // namespace

BENCHMARK(BM_PutUnsignedLong);
BENCHMARK(BM_PutDouble);
BENCHMARK(BM_PutfThreeIntegers);
BENCHMARK(BM_FormatEngineThreeIntegers);
BENCHMARK(BM_SnprintfThreeIntegers);
BENCHMARK(BM_DefaultFilterPasses);
BENCHMARK(BM_DefaultFilterRejects);
