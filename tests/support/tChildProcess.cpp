#include "tChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovaluTest {

namespace {

constexpr char kFreshProcessVariable[] = "TOVALU_TEST_FRESH_PROCESS";

std::string currentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
}

}  // namespace

tChildResult runCurrentTestInFreshProcess(const std::vector<std::string>& environment) {
  const std::string name = currentTestName();
  std::vector<std::string> changes = environment;
  changes.push_back(std::string(kFreshProcessVariable) + "=" + name);
  tChildResult result =
      runChild(currentProgram(), {"--gtest_filter=" + name, "--gtest_also_run_disabled_tests"}, changes);
  // A filter that selects nothing also ends with 0: the test must have run, and passed.
  if (result.exited && result.exitCode == 0 && result.output.find("[  PASSED  ] 1 test.") == std::string::npos) {
    result.exitCode = 1;
    result.output += "\n(the fresh process did not run " + name + ")\n";
  }
  return result;
}

bool inFreshProcess() {
  const char* marker = std::getenv(kFreshProcessVariable);
  // Comparing names, not mere presence, keeps a different test that inherits the marker from
  // taking itself for the fresh run.
  return marker != nullptr && marker == currentTestName();
}

}  // namespace tovaluTest
