// Structured status descriptions: cloning a 10-item description, rendering it through the sample
// translator, and writing it to an object stream and reading it back. The counter
// "platformAllocations" is the number of platform allocations per iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "moxuTesting.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "tSampleTranslator.h"
#include "tSampleValueReportable.h"
#include "tovalu.h"

namespace {

using namespace nTOVAL100;
using tovaluExample::tSampleTranslator;

// A heading, eight values and a line break.
void fillTenItems(tStatus2Description& description) {
  // Adds 1 + 8 + 1 = 10 items; the eight values run from 0.0 to 3.5 in steps of 0.5.
  tStatus2 status;
  description.addHeader(tSampleTranslator::kMeasurementFailed, status);
  for (int i = 0; i < 8; ++i) {
    description.addReportItem(tSampleTranslator::kMeasuredValue, tovaluExample::tSampleValueReportable(i * 0.5),
                              status);
  }
  description.addNewline(status);
}

// Call this after the timed loop with a count taken just before it. kAvgIterations divides the
// difference by the iterations, so 3000 allocations over 1000 iterations show as 3.
void countPlatformAllocations(benchmark::State& state, unsigned long before) {
  state.counters["platformAllocations"] = benchmark::Counter(
      static_cast<double>(moxuTesting::allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_CloneTenItemDescription(benchmark::State& state) {
  tStatus2Description description;
  fillTenItems(description);
  // Taken after filling, so building the source description is not counted.
  const unsigned long before = moxuTesting::allocationCount();
  for (auto _ : state) {
    long status = 0;
    nLUMO100::iCloneable* copy = description.clone(status);
    benchmark::DoNotOptimize(copy);
    // The loop owns each clone and releases it within the iteration. The time therefore covers
    // clone plus release, and copies do not pile up.
    deleteThroughBroker(copy, status);
  }
  countPlatformAllocations(state, before);
}
BENCHMARK(BM_CloneTenItemDescription);

void BM_RenderTenItemDescription(benchmark::State& state) {
  tStatus2Description description;
  fillTenItems(description);
  const tSampleTranslator translator;
  std::wstring text;
  const unsigned long before = moxuTesting::allocationCount();
  for (auto _ : state) {
    // Each report starts from empty text; clear() normally keeps the capacity, so later iterations
    // can reuse the buffer.
    text.clear();
    tStatus2 status;
    description.generateReport(translator, text, status);
    benchmark::DoNotOptimize(text.data());
  }
  countPlatformAllocations(state, before);
}
BENCHMARK(BM_RenderTenItemDescription);

void BM_StreamTenItemDescription(benchmark::State& state) {
  tStatus2Description description;
  fillTenItems(description);
  nLUMO100::tMemoryObjectWriter writer;
  const unsigned long before = moxuTesting::allocationCount();
  for (auto _ : state) {
    // Empties the shared writer first, so the reader below sees just this iteration's bytes.
    writer.clear();
    long status = 0;
    description.writeExternal(writer, status);
    // Built only after writeExternal, because it takes the writer's data pointer and size as they
    // are now. The writer must stay unchanged until reading ends.
    nLUMO100::tMemoryObjectReader reader(writer.getData(), writer.getSize());
    // A fresh target per iteration, so its construction and destruction count towards time and
    // allocations.
    tStatus2Description copy;
    copy.readExternal(reader, status);
    benchmark::DoNotOptimize(status);
  }
  countPlatformAllocations(state, before);
}
BENCHMARK(BM_StreamTenItemDescription);

}  // namespace
