// The line macro: the text of a line that is not written is never evaluated, and every line keeps
// the bookkeeping of the trace (time deltas, suppression, the line lock).
#define TVL_COMPONENT_NAME "macros"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/iSync.h"
#include "tRecordingTraceDestination.h"
#include "trace/tovaluTrace.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

// A counter that moves by 10 on every read, so time deltas are exact.
unsigned __int64 gTicks = 0;
unsigned __int64 steppingCounter() { return gTicks += 10; }

class TraceLineMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.setDestination(destination);
    trace.setCounterSource(&steppingCounter);
    gTicks = 0;
  }
  int counted() { return ++evaluations; }

  tRecordingTraceDestination destination;
  tTrace trace;
  int evaluations = 0;
};

TEST_F(TraceLineMacro, TextOfALineThatIsNotWrittenIsNotEvaluated) {
  const struct {
    const char* configuration;
    unsigned int verbosity;
    bool written;
  } cases[] = {
      {"--on --filter verbosity>=100", 100, true},   {"--on --filter verbosity>=100", 99, false},
      {"--off --filter verbosity>=100", 100, false}, {"--on --filter compname==other", 100, false},
      {"--on --filter compname==macros", 0, true},
  };
  for (const auto& c : cases) {
    trace.configure(c.configuration);
    destination.writes.clear();
    evaluations = 0;
    TVL_TRACE_TO(trace, c.verbosity).put(counted()).put(" ").put(counted()).endl();
    EXPECT_EQ(evaluations, c.written ? 2 : 0) << c.configuration << " " << c.verbosity;
    EXPECT_EQ(destination.writes.size(), c.written ? 1u : 0u) << c.configuration << " " << c.verbosity;
    if (c.written) {
      EXPECT_NE(destination.writes[0].find("] 1 2\n"), std::string::npos) << destination.writes[0];
    }
    EXPECT_FALSE(trace.lineIsSuppressed());
  }
}

TEST_F(TraceLineMacro, ALineThatIsNotWrittenCarriesItsTimeAndEndsLikeAnyLine) {
  trace.configure("--timedelta on --compname off --linenumber off --filename off --prefixwidth 0 --truncation off");
  TVL_TRACE_TO(trace, 100).put("first").endl();  // ends at 20, the start of the deltas below
  destination.writes.clear();
  // Counter reads: prefix 30, end 40; filtered prefix 50 (delta 10 carried), end 60; prefix 70.
  TVL_TRACE_TO(trace, 100).put("a").endl();
  TVL_TRACE_TO(trace, 99).put(counted()).endl();
  TVL_TRACE_TO(trace, 100).put("c").endl();
  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(destination.writes, (std::vector<std::string>{"[10] a\n", "[20] c\n"}));
}

TEST_F(TraceLineMacro, AFilteredLineGivesTheLineLockBack) {
  trace.configure("--mutex on");
  TVL_TRACE_TO(trace, 1).put(counted()).endl();
  EXPECT_EQ(evaluations, 0);
  iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindNamed, tTrace::kMutexName}, nullptr);
  ASSERT_NE(lock, nullptr);
  long status = 0;
  lock->acquire(0, &status);  // would time out if the filtered line still held it
  EXPECT_EQ(status, 0);
  if (status == 0) lock->release(nullptr);
  syncClose(lock, nullptr);
  trace.configure("--mutex off");
}

TEST_F(TraceLineMacro, IsOneStatement) {
  for (const bool first : {true, false}) {
    destination.writes.clear();
    if (first) TVL_TRACE_TO(trace, 100).put("first").endl();
    else TVL_TRACE_TO(trace, 100).put("second").endl();
    ASSERT_EQ(destination.writes.size(), 1u);
    EXPECT_NE(destination.writes[0].find(first ? "] first\n" : "] second\n"), std::string::npos);
  }
}

}  // namespace
