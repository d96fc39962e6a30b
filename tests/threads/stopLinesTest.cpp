// Lines on other threads around the stop of a trace (shutDown, as at exit): a line begun before
// the stop and ended after it, and a line begun after it, are dropped whole. Nothing of them
// reaches the destination or the debugger output, also when a late configuration switches the
// trace on again.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tTrace;

namespace {

struct tStopCase {
  const char* name;
  bool mutex;
  bool saved;              // a saved configuration is popped by the stop
  const char* lateConfig;  // applied after the stop (null: none)
};

class StopLines : public ::testing::TestWithParam<tStopCase> {};

TEST_P(StopLines, LinesAroundTheStopAreDropped) {
  const tStopCase& c = GetParam();
  tovaluTest::tRecordingTraceDestination recording;
  std::string debugOutput;
  {
    tTrace trace;
    trace.setDestination(recording);
    if (c.saved) trace.pushConfiguration();
    if (c.mutex) trace.configure("--mutex on");
    recording.writes.clear();

    std::atomic<int> step{0};
    std::thread before([&] {
      trace.putPrefix("stop", tSSVersion(), 1, "stop.cpp", 100, tTrace::kTraceLine).put("begun before the stop");
      step = 1;
      while (step.load() != 2) std::this_thread::yield();
      trace.put(" and ended after it").endl();
    });
    while (step.load() != 1) std::this_thread::yield();
    moxuTesting::captureDebugOutput(true);
    moxuTesting::takeDebugOutput();
    trace.shutDown();
    if (c.lateConfig != nullptr) trace.configure(c.lateConfig);
    step = 2;
    before.join();
    std::thread after([&] {
      trace.putPrefix("stop", tSSVersion(), 2, "stop.cpp", 100, tTrace::kTraceLine).put("begun after the stop").endl();
      trace.put("text without a prefix after the stop\n");
    });
    after.join();
    debugOutput = moxuTesting::takeDebugOutput();
    moxuTesting::captureDebugOutput(false);
  }
  for (const char* text : {"begun before", "ended after", "begun after", "without a prefix"}) {
    EXPECT_EQ(debugOutput.find(text), std::string::npos) << text << " in the debugger output: " << debugOutput;
    EXPECT_EQ(recording.text().find(text), std::string::npos) << text << " in the destination: " << recording.text();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopLines,
    ::testing::Values(tStopCase{"LockOff", false, false, nullptr}, tStopCase{"LockOn", true, false, nullptr},
                      tStopCase{"LockOffSaved", false, true, nullptr}, tStopCase{"LockOnSaved", true, true, nullptr},
                      tStopCase{"LateSwitchOn", false, false, "--on --destination mox"},
                      tStopCase{"LateSwitchOnWithLock", true, false, "--on --mutex on"}),
    [](const ::testing::TestParamInfo<tStopCase>& param) { return std::string(param.param.name); });

}  // namespace
