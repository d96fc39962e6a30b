// Cost of a whole line: one that the filter rejects (prefix and text dropped) and one that is
// written into a destination that drops the text.
#include "benchSupport.h"

namespace {

using nTOVAL100::tTrace;

void BM_LineRejectedByFilter(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  unsigned int line = 1;
  for (auto _ : state) {
    // Verbosity 5 fails the start-up filter "verbosity>=100".
    t.trace.putPrefix("component", tSSVersion(), line++, "dir/file.cpp", 5, tTrace::kTraceLine)
        .put("rejected text")
        .endl();
  }
}

void BM_LineWritten(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  unsigned int line = 1;
  for (auto _ : state) {
    t.trace.putPrefix("component", tSSVersion(), line++, "dir/file.cpp", 105, tTrace::kTraceLine)
        .put("written text")
        .endl();
  }
}

// A filter on the component name is walked by each line, which the verbosity bounds are not.
void BM_LineWrittenThroughComponentFilter(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  t.trace.configure("--filter \"compname==other || compname==component\"");
  unsigned int line = 1;
  for (auto _ : state) {
    t.trace.putPrefix("component", tSSVersion(), line++, "dir/file.cpp", 105, tTrace::kTraceLine)
        .put("written text")
        .endl();
  }
}

void BM_LineRejectedByComponentFilter(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  t.trace.configure("--filter \"compname==other || compname==another\"");
  unsigned int line = 1;
  for (auto _ : state) {
    t.trace.putPrefix("component", tSSVersion(), line++, "dir/file.cpp", 105, tTrace::kTraceLine)
        .put("rejected text")
        .endl();
  }
}

// A written line under the line lock (mutex on), taken by one thread: the lock's own cost plus
// what the line records for a thread that would wait for it.
void BM_LineWrittenLocked(benchmark::State& state) {
  tovaluBench::tBenchTrace t;
  t.trace.enableMutex();
  unsigned int line = 1;
  for (auto _ : state) {
    t.trace.putPrefix("component", tSSVersion(), line++, "dir/file.cpp", 105, tTrace::kTraceLine)
        .put("written text")
        .endl();
  }
  t.trace.disableMutex();
}

}  // namespace

BENCHMARK(BM_LineRejectedByFilter);
BENCHMARK(BM_LineWritten);
BENCHMARK(BM_LineWrittenThroughComponentFilter);
BENCHMARK(BM_LineRejectedByComponentFilter);
BENCHMARK(BM_LineWrittenLocked);
