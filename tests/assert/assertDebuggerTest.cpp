// A halt stops in a real debugger (gdb) and the program goes on from there.
#include <gtest/gtest.h>

#include <string>

#include "tChildProcess.h"
#include "textFile.h"

using tovaluTest::runChild;
using tovaluTest::tChildResult;

namespace {

const std::string kChild = TOVALU_ASSERT_CHILD;

using tovaluTest::contains;

TEST(AssertProcess, HaltStopsInARealDebugger) {
  const std::string gdb = tovaluTest::findOnPath("gdb");
  if (gdb.empty()) GTEST_SKIP() << "gdb is not installed";
  for (const char* scenario : {"halt", "break"}) {
    SCOPED_TRACE(scenario);
    // Run to the stop, then let the program go on from the debugger. (A leak checker cannot run
    // under a tracer; in sanitizer builds it is switched off for this run.)
    const tChildResult result =
        runChild(gdb, {"-batch", "-nx", "-ex", "run", "-ex", "continue", "--args", kChild, scenario},
                 {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(result.exited) << result.output;
    if (contains(result.output, "ptrace: Operation not permitted")) GTEST_SKIP() << "tracing is not permitted here";
    const std::size_t stop = result.output.find("received signal SIGTRAP");
    const std::size_t continued = result.output.find("continued\n");
    ASSERT_NE(stop, std::string::npos) << result.output;
    ASSERT_NE(continued, std::string::npos) << result.output;
    EXPECT_LT(stop, continued) << result.output;
    EXPECT_TRUE(contains(result.output, "exited normally")) << result.output;
  }
}

}  // namespace
