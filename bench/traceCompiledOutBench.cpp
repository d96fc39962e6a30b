// A compiled-out trace line costs nothing: a loop that holds one runs as fast as the same loop
// without it.
#define TVL_COMPONENT_NAME "bench"
#define TVL_TRACE_COMPILED_OUT
#include "benchSupport.h"
#include "trace/tovaluTrace.h"

namespace {

void BM_LoopWithoutTrace(benchmark::State& state) {
  unsigned int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(++i);
}

void BM_LoopWithCompiledOutTraceLine(benchmark::State& state) {
  unsigned int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(++i);
    TVL_TRACE(100).put("value ").put(i).endl();
  }
}

void BM_LoopWithCompiledOutBlock(benchmark::State& state) {
  unsigned int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(++i);
    TVL_TRACE_BLOCK(100, "block");
  }
}

}  // namespace

BENCHMARK(BM_LoopWithoutTrace);
BENCHMARK(BM_LoopWithCompiledOutTraceLine);
BENCHMARK(BM_LoopWithCompiledOutBlock);
