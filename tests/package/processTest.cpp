// Real processes around the trace, each run in a process of its own (process_child): forks while
// threads trace, and buffer destinations that go (at exit, with an unloaded plug-in) while
// threads trace. Each must end with exit code 0 and no sanitizer report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tChildProcess.h"
#include "textFile.h"

namespace {

const std::string kChild = PROCESS_CHILD;

using tovaluTest::contains;

void expectClean(const tovaluTest::tChildResult& child, int exitCode = 0) {
  ASSERT_TRUE(child.started);
  ASSERT_TRUE(child.exited) << "signal " << child.signal << "\n" << child.output;
  EXPECT_EQ(child.exitCode, exitCode) << child.output;
  for (const char* report : {"Sanitizer", "runtime error", "pure virtual", "still running"})
    EXPECT_FALSE(contains(child.output, report)) << child.output;
}

// Each child of a process whose threads trace and configure while it forks finds every lock
// free, its copy of the control endpoint closed, and traces, configures, opens an endpoint of
// its own and exits.
TEST(ProcessFork, ChildrenOfATracingProcessTraceConfigureAndExit) {
  for (const char* mutex : {"off", "on"}) {
    SCOPED_TRACE(std::string("mutex ") + mutex);
    const tovaluTest::tChildResult child =
        tovaluTest::runChild(kChild, {"fork", mutex}, {"MOXU_DEBUG_OUTPUT=none", "TVL_TRACE_CONFIG"});
    expectClean(child);
    EXPECT_TRUE(contains(child.output, "0 of 50 children failed")) << child.output;
  }
}

// A static buffer destination, current while four threads trace, is destroyed at exit: no line
// reaches it after its destructor.
TEST(ProcessBufferDestination, AStaticOneGoesAtExitWhileThreadsTrace) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const tovaluTest::tChildResult child =
        tovaluTest::runChild(kChild, {"static-buffer"}, {"MOXU_DEBUG_OUTPUT=none", "TVL_TRACE_CONFIG"});
    expectClean(child);
    EXPECT_TRUE(contains(child.output, "returning from main")) << child.output;
  }
}

// A plug-in owns a buffer destination that it installs when loaded; unloading it (its code and
// data unmapped) while four threads trace leaves no line on its way into it.
TEST(ProcessBufferDestination, APlugInsOneGoesWithThePlugIn) {
  const tovaluTest::tChildResult child =
      tovaluTest::runChild(kChild, {"plugin", BUFFER_PLUGIN}, {"MOXU_DEBUG_OUTPUT=none", "TVL_TRACE_CONFIG"});
  expectClean(child);
}

}  // namespace
