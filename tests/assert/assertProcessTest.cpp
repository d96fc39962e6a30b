// Behaviour that needs a process of its own: start-up configuration, terminating on a violation,
// and going on after a halt without a debugger.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tChildProcess.h"
#include "textFile.h"

using tovaluTest::runChild;
using tovaluTest::tChildResult;

namespace {

// The build supplies the path of the child program. The tests below start it with a scenario name
// as its argument and settings for its environment, then judge the run by its exit code and by the
// output it left.
const std::string kChild = TOVALU_ASSERT_CHILD;

using tovaluTest::contains;

TEST(AssertProcess, StartUpConfigurationFromTheEnvironment) {
  const tChildResult plain = runChild(kChild, {"inquire"}, {"TVL_ASSERT_CONFIG"});
  ASSERT_TRUE(plain.exited) << plain.output;
  EXPECT_EQ(plain.exitCode, 0) << plain.output;
  EXPECT_TRUE(contains(plain.output, "current=default\n")) << plain.output;

  // The text is applied from left to right, and a flag changes the category named last before it.
  // So --break off lands on "from env" and --checks off on default. The quotes keep the blank
  // inside one name.
  const tChildResult configured = runChild(
      kChild, {"inquire"},
      {"TVL_ASSERT_CONFIG=--category \"from env\" --break off --category default --checks off --category warning"});
  ASSERT_TRUE(configured.exited) << configured.output;
  EXPECT_EQ(configured.exitCode, 0);
  // The last --category stays current even though no flag follows it.
  EXPECT_TRUE(contains(configured.output, "current=warning\n")) << configured.output;
  // One unbroken piece of text, so it also proves the order: the new category directly follows
  // default, and its name is quoted again because of the blank.
  EXPECT_TRUE(contains(configured.output, " --category default --terminate off --break on --preconditions on"
                                          " --postconditions on --classinvariants on --loopinvariants on"
                                          " --checks off --exceptions on --category \"from env\" --terminate off"
                                          " --break off --preconditions on"))
      << configured.output;
}

// Names a user category and changes default in the user side's variable, then looks for both in
// the twin's text. fromUser is named before default gets --break off and still shows --break on:
// each category holds its own switches.
TEST(AssertProcess, StartUpConfigurationReachesTheTwin) {
  const tChildResult result = runChild(
      kChild, {"kernel"},
      {"TVL_ASSERT_CONFIG=--category fromUser --checks off --category default --break off", "TVLK_ASSERT_CONFIG"});
  ASSERT_TRUE(result.exited) << result.output;
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(contains(result.output, " --category default --terminate off --break off --preconditions on"))
      << result.output;
  EXPECT_TRUE(contains(result.output, " --category fromUser --terminate off --break on --preconditions on"
                                      " --postconditions on --classinvariants on --loopinvariants on --checks off"))
      << result.output;
}

TEST(AssertProcess, TwinAppliesItsOwnVariableAndNeverForwards) {
  // Command 3 re-applies the twin's variable over a later change.
  const tChildResult environment =
      runChild(kChild, {"kernel-environment"}, {"TVL_ASSERT_CONFIG", "TVLK_ASSERT_CONFIG=--checks off"});
  ASSERT_TRUE(environment.exited) << environment.output;
  ASSERT_EQ(environment.exitCode, 0) << environment.output;
  EXPECT_TRUE(contains(environment.output, " --category default --terminate off --break on --preconditions on"
                                           " --postconditions on --classinvariants on --loopinvariants on"
                                           " --checks off"))
      << environment.output;

  // The change has to travel one way only: the name given on the user side must show up, the one
  // given on the kernel side must not.
  const tChildResult forward = runChild(kChild, {"forward"}, {"TVL_ASSERT_CONFIG", "TVLK_ASSERT_CONFIG"});
  ASSERT_TRUE(forward.exited) << forward.output;
  ASSERT_EQ(forward.exitCode, 0) << forward.output;
  EXPECT_TRUE(contains(forward.output, " --category fromUserSideHost ")) << forward.output;
  // Searched without the surrounding blanks of the line above, so the name fails the test wherever
  // it stands.
  EXPECT_FALSE(contains(forward.output, "fromKernelSideHost")) << forward.output;
}

// Exit code 1 alone would not tell a normal exit from an abrupt one. The line about exit-time
// destruction does, and the absence of "returned" shows that control never came back to the
// caller.
TEST(AssertProcess, TerminateEndsWithExitCodeOneThroughTheNormalExit) {
  const tChildResult direct = runChild(kChild, {"terminate"});
  ASSERT_TRUE(direct.exited) << direct.output;
  EXPECT_EQ(direct.exitCode, 1);
  EXPECT_TRUE(contains(direct.output, "exit-time destruction\n")) << direct.output;
  EXPECT_FALSE(contains(direct.output, "returned")) << direct.output;

  // End to end: the start-up text turns terminate on, a failed precondition reports and ends.
  const tChildResult require =
      runChild(kChild, {"require"}, {"TVL_ASSERT_CONFIG=--terminate", "MOXU_DEBUG_OUTPUT=stderr"});
  ASSERT_TRUE(require.exited) << require.output;
  EXPECT_EQ(require.exitCode, 1);
  // The prefix is checked in pieces. The line number between component and file name is left open,
  // so that edits to the child's source do not break this test.
  EXPECT_TRUE(contains(require.output, "[child--")) << require.output;
  EXPECT_TRUE(contains(require.output, "--assertChild.cpp")) << require.output;
  EXPECT_TRUE(contains(require.output, "] ASSERTION FAILED: must hold\n")) << require.output;
  EXPECT_TRUE(contains(require.output, "exit-time destruction\n")) << require.output;
  EXPECT_FALSE(contains(require.output, "returned")) << require.output;
}

// A halt that ended the child by a signal would already fail at the exited check; the exit code
// and "continued" then show that the code after the halt ran.
TEST(AssertProcess, HaltContinuesWithoutADebugger) {
  for (const char* scenario : {"halt", "break"}) {
    const tChildResult result = runChild(kChild, {scenario});
    ASSERT_TRUE(result.exited) << scenario << ": " << result.output;
    EXPECT_EQ(result.exitCode, 0) << scenario;
    EXPECT_TRUE(contains(result.output, "continued\n")) << scenario << ": " << result.output;
  }
}

}  // namespace
