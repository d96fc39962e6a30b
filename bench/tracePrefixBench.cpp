// Cost of a prefixed line: written with the default prefix, rejected by the default filter, and
// the counter read the prefix and endl make.
#include "benchSupport.h"

namespace {

void BM_ReadTimeStampCounter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nTOVAL100::readTimeStampCounter());
}

void BM_DefaultPrefixLineWritten(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  for (auto _ : state) {
    t.trace
        .putPrefix("component", tSSVersion(0x1A30C0D5u), 123, "src/driver/file.cpp", 105, nTOVAL100::tTrace::kTraceLine)
        .put("short text")
        .endl();
  }
}

void BM_DefaultPrefixLineRejected(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  for (auto _ : state) {
    t.trace
        .putPrefix("component", tSSVersion(0x1A30C0D5u), 123, "src/driver/file.cpp", 50, nTOVAL100::tTrace::kTraceLine)
        .put("short text")
        .endl();
  }
}

}  // namespace

BENCHMARK(BM_ReadTimeStampCounter);
BENCHMARK(BM_DefaultPrefixLineWritten);
BENCHMARK(BM_DefaultPrefixLineRejected);
