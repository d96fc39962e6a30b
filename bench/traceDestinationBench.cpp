// Cost of one default-prefix trace line written into a buffer destination and into a file
// destination (which flushes after every write), and of the buffer destination's put alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tovalu.h"

namespace {

using nTOVAL100::tTrace;

// Shared by the buffer and file runs, so their timings differ by destination alone; verbosity 105
// passes the default filter, which starts at 100.
void writeLine(tTrace& trace) {
  trace.putPrefix("bench", tSSVersion(), 123, "C:\\src\\traceDestinationBench.cpp", 105, tTrace::kTraceLine)
      .put("measured value reached its limit")
      .endl();
}

void BM_DefaultPrefixLineIntoBuffer(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  long index = 0;
  tTrace trace;
  // The destination advances the caller's index as it writes, so setting index to 0 in the loop
  // makes it start over at the front of the buffer.
  nTOVAL100::tCTFTraceDestination destination(buffer.data(), index, static_cast<long>(buffer.size()), nullptr);
  trace.setDestination(destination);
  for (auto _ : state) {
    if (index > static_cast<long>(buffer.size()) - 256) index = 0;
    writeLine(trace);
  }
  benchmark::DoNotOptimize(buffer.data());
  // Locals die in reverse order, destination before trace, so the trace must be pointed elsewhere
  // first.
  trace.setDestination(nTOVAL100::tMOXTraceDestination::getInstance());
}

// The destination alone: one 100-character line as the trace hands it over.
void BM_BufferDestinationPut(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  long index = 0;
  nTOVAL100::tCTFTraceDestination destination(buffer.data(), index, static_cast<long>(buffer.size()), nullptr);
  const std::string line(99, 'x');
  const std::string text = line + "\n";
  for (auto _ : state) {
    // Rewinds above 1048576 - 256 = 1048320: at 100 characters a put, index reaches 1048400 after
    // 10484 puts and goes back to 0.
    if (index > static_cast<long>(buffer.size()) - 256) index = 0;
    destination.put(text.c_str());
  }
  benchmark::DoNotOptimize(buffer.data());
}

void BM_DefaultPrefixLineIntoFile(benchmark::State& state) {
  char pattern[] = "/tmp/tovalu-bench-XXXXXX";
  // mkdtemp writes the folder's name over the X's, so pattern must be a writable array.
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(pattern) + "/bench.log";
  nTOVAL100::tFileTraceDestination* file = nTOVAL100::tFileTraceDestination::getInstance();
  std::vector<char> tokens[2] = {std::vector<char>(path.begin(), path.end()),
                                 {'o', 'v', 'e', 'r', 'w', 'r', 'i', 't', 'e'}};
  // Terminate before taking data() below, since push_back may reallocate.
  for (auto& t : tokens) t.push_back('\0');
  char* argv[] = {tokens[0].data(), tokens[1].data()};
  file->configure(2, argv);
  tTrace trace;
  trace.setDestination(*file);
  for (auto _ : state) writeLine(trace);
  trace.setDestination(nTOVAL100::tMOXTraceDestination::getInstance());
  // rmdir removes only an empty folder, so the log goes first.
  unlink(path.c_str());
  rmdir(pattern);
}

}  // namespace

BENCHMARK(BM_DefaultPrefixLineIntoBuffer);
BENCHMARK(BM_BufferDestinationPut);
BENCHMARK(BM_DefaultPrefixLineIntoFile);
