// Cost of appending text to a trace line and ending it, into a destination that drops the text.
#include <string>

#include "benchSupport.h"

namespace {

void appendAndEnd(benchmark::State& state, const std::string& text) {
  tovaluBench::tBenchTrace t;
  for (auto _ : state) t.trace.put(text.c_str()).endl();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Put60AndEndl(benchmark::State& state) { appendAndEnd(state, std::string(60, 'x')); }
void BM_Put600AndEndl(benchmark::State& state) { appendAndEnd(state, std::string(600, 'x')); }

}  // namespace

BENCHMARK(BM_Put60AndEndl);
BENCHMARK(BM_Put600AndEndl);
