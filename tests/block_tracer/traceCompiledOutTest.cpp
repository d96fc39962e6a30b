// With the compile-time switches on, the trace, block and contract macros run nothing at all:
// no argument is evaluated, no line is started, the counter is never read.
#define TVL_COMPONENT_NAME "compiledout"
#define TVL_TRACE_COMPILED_OUT
#define TVL_CONTRACTS_COMPILED_OUT

#include <gtest/gtest.h>

#include "assert/tovaluContracts.h"
#include "status/tStatus2.h"
#include "tRecordingTraceDestination.h"
#include "trace/tovaluTrace.h"

using nTOVAL100::tTrace;

namespace {

unsigned __int64 gReads = 0;
unsigned __int64 countingCounter() { return ++gReads; }

TEST(CompiledOutMacros, RunNothing) {
  tTrace& trace = tTrace::getInstance();
  tovaluTest::tRecordingTraceDestination destination;
  trace.pushConfiguration();
  nTOVAL100::iTraceDestination* const previous = trace.setDestination(destination);
  trace.configure("--filter");  // every line would pass
  trace.setCounterSource(&countingCounter);
  const long level = trace.getNestingLevel();

  int evaluations = 0;
  long status = 0;
  nTOVAL100::tStatus2 status2;
  TVL_TRACE(100).put(++evaluations).endl();
  TVL_TRACE_TO(trace, ++evaluations).put("text").endl();
  {
    TVL_TRACE_BLOCK(++evaluations, "block");
    TVL_TRACE_BLOCK_STATUS(100, "status", &status);
    TVL_TRACE_BLOCK_STATUS(100, "status2", &status2);
    EXPECT_EQ(trace.getNestingLevel(), level);
  }
  TVL_REQUIRE("default", ++evaluations < 0, "never checked");
  TVL_CHECK("warning", ++evaluations < 0, "never checked");

  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(gReads, 0u);
  EXPECT_TRUE(destination.writes.empty());

  trace.setCounterSource(nullptr);
  trace.setDestination(*previous);
  trace.popConfiguration();
}

}  // namespace
