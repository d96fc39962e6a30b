// Cost of a line the filter rejects when its text is expensive to compute: through the line macro,
// which skips the text, and through direct calls, which compute it and then drop it.
#define TVL_COMPONENT_NAME "bench"
#include "benchSupport.h"
#include "trace/tovaluTrace.h"

namespace {

// A value that takes real work to compute, as a text a caller would trace.
unsigned int expensiveValue(unsigned int seed) {
  unsigned int value = seed;
  for (int i = 0; i < 64; ++i) {
    value = value * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(value);
  }
  return value;
}

void BM_MacroLineRejectedSkipsItsText(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  unsigned int seed = 1;
  for (auto _ : state) TVL_TRACE_TO(t.trace, 50).put("value ").put(expensiveValue(++seed)).endl();
}

void BM_DirectLineRejectedComputesItsText(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  unsigned int seed = 1;
  for (auto _ : state) {
    t.trace.putPrefix("bench", tSSVersion(), __LINE__, __FILE__, 50, nTOVAL100::tTrace::kTraceLine)
        .put("value ")
        .put(expensiveValue(++seed))
        .endl();
  }
}

void BM_MacroLineWritten(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  unsigned int seed = 1;
  for (auto _ : state) TVL_TRACE_TO(t.trace, 100).put("value ").put(expensiveValue(++seed)).endl();
}

}  // namespace

BENCHMARK(BM_MacroLineRejectedSkipsItsText);
BENCHMARK(BM_DirectLineRejectedComputesItsText);
BENCHMARK(BM_MacroLineWritten);
