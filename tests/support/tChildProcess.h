// Runs a program as a child process and collects what it writes, for tests that need a fresh
// process (start-up configuration, exit codes, exit-time destruction, a debugger). Works the same
// on POSIX and Windows.
#pragma once

#include <string>
#include <vector>

namespace tovaluTest {

struct tChildResult {
  bool started = false;         // the program could be started
  bool exited = false;          // it ended by exit (not by a signal)
  int exitCode = -1;            // its exit code when exited
  int signal = 0;               // the signal that ended it otherwise (POSIX)
  std::string output;           // standard output and standard error, interleaved (CR LF read as LF)
  unsigned long processId = 0;  // the system's id of the child, once started
};

// Runs program with arguments (argv[0] is the program). Each entry of environment is
// "NAME=value" (set) or "NAME" (removed); the rest of the environment is inherited.
tChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {});

// The full path of a program found on PATH, or an empty text.
std::string findOnPath(const std::string& name);

// The path of the running test program.
std::string currentProgram();

// Runs the current test again, alone, in a fresh process of the test program (selected with
// --gtest_filter), with the environment changes given as for runChild. In that process
// inFreshProcess() is true, so a test body reads:
//   if (!tovaluTest::inFreshProcess()) {
//     const tChildResult child = tovaluTest::runCurrentTestInFreshProcess({"TVL_TRACE_CONFIG=--off"});
//     EXPECT_EQ(child.exitCode, 0) << child.output;
//     return;
//   }
//   ... what the fresh process checks ...
// The child's exit code is 0 exactly when its run of the test passed.
tChildResult runCurrentTestInFreshProcess(const std::vector<std::string>& environment = {});
bool inFreshProcess();

}  // namespace tovaluTest
