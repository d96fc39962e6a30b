// Real processes around the trace, each run in a process of its own (process_child): forks while
// threads trace, and buffer destinations that go (at exit, with an unloaded plug-in) while
// threads trace. Each must end with exit code 0 and no sanitizer report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

// main returns while a thread holds the registry lock, stalled inside the allocation of a handle:
// for a stall shorter than the registry's wait at exit (the caller resumes and finishes first)
// and a longer one (the stop goes on without the lock), the process ends in time with main's
// exit code, and a caller that resumes finds a whole entry or a shut-down registry.
TEST(ProcessRegistry, AThreadStalledInsideTheRegistryLockWhenMainReturns) {
  for (const char* stall : {"100", "3000"}) {
    SCOPED_TRACE(std::string("stall ") + stall + " ms");
    const auto start = std::chrono::steady_clock::now();
    const tovaluTest::tChildResult child =
        tovaluTest::runChild(kChild, {"registry-stall", stall}, {"MOXU_DEBUG_OUTPUT=none", "TVL_TRACE_CONFIG"});
    const auto took = std::chrono::steady_clock::now() - start;
    expectClean(child, 3);
    EXPECT_TRUE(contains(child.output, "returning from main")) << child.output;
    EXPECT_LT(took, std::chrono::milliseconds(2500)) << child.output;
    // A resumed caller got a handle of the range or none.
    const std::size_t resumed = child.output.find("resumed with handle ");
    if (resumed != std::string::npos) {
      const unsigned long handle = std::strtoul(child.output.c_str() + resumed + 20, nullptr, 16);
      EXPECT_TRUE(handle == 0 || (handle >= 0xC0000000ul && handle <= 0xCFFFFFFEul)) << child.output;
    }
  }
}

}  // namespace
