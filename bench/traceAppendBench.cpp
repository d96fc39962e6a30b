// Cost of appending text to a trace line and ending it, into a destination that drops the text.
#include <benchmark/benchmark.h>

#include <string>

#include "tovalu.h"

namespace {

class tDroppingDestination : public nTOVAL100::iTraceDestination {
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
  const char* getDescription() const override { return "dropping destination"; }
};

void appendAndEnd(benchmark::State& state, const std::string& text) {
  tDroppingDestination destination;
  nTOVAL100::tTrace trace;
  trace.configure("--destination mox");
  trace.setDestination(destination);
  for (auto _ : state) trace.put(text.c_str()).endl();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Put60AndEndl(benchmark::State& state) { appendAndEnd(state, std::string(60, 'x')); }
void BM_Put600AndEndl(benchmark::State& state) { appendAndEnd(state, std::string(600, 'x')); }

}  // namespace

BENCHMARK(BM_Put60AndEndl);
BENCHMARK(BM_Put600AndEndl);
