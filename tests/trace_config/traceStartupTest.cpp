// TVL_TRACE_CONFIG at start-up, in fresh processes; exit with a file or serial destination.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tPseudoTerminal.h"
#include "traceTestSupport.h"

namespace {

struct tRun {
  std::string output;
  int exitCode;
};

// Runs the probe with TVL_TRACE_CONFIG set to config (null: unset) and the given line argument.
tRun runProbe(const char* config, const std::string& line = std::string()) {
  const char* previous = getenv("TVL_TRACE_CONFIG");
  const std::string saved = previous != nullptr ? previous : "";
  if (config != nullptr) {
    setenv("TVL_TRACE_CONFIG", config, 1);
  } else {
    unsetenv("TVL_TRACE_CONFIG");
  }
  std::string command = std::string("'") + TOVALU_STARTUP_PROBE + "'";
  if (!line.empty()) command += " '" + line + "'";
  tRun run{std::string(), -1};
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[512];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (previous != nullptr) {
    setenv("TVL_TRACE_CONFIG", saved.c_str(), 1);
  } else {
    unsetenv("TVL_TRACE_CONFIG");
  }
  return run;
}

TEST(TraceStartup, WithoutTheVariableTheDefaultsHold) {
  const tRun run = runProbe(nullptr);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, traceConfigTest::kStartupText);
}

TEST(TraceStartup, TheVariableIsAppliedAtConstruction) {
  const tRun run = runProbe("--off --timestamp on --prefixwidth 20 --verbosity >=7 --destination mox");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output,
            "--off --destination mox --compname on --compver off --linenumber on --filename on --filepath off "
            "--threadid off --timestamp on --timedelta off --verbosity on --indent on --truncation on "
            "--prefixwidth 20 --filter \"verbosity>=100 && verbosity>=7\" --mutex off --calibrate 0 0 0");
}

TEST(TraceStartup, OddTextsGiveAWorkingTrace) {
  for (const char* config : {"\"", "--destination", "--filter \"", "--prefixwidth 0x", "-- -- --nothing"}) {
    const tRun run = runProbe(config);
    EXPECT_EQ(run.exitCode, 0) << config;
    EXPECT_EQ(run.output.compare(0, 5, "--on "), 0) << config << ": " << run.output;
  }
}

TEST(TraceStartup, FileDestinationWritesAndIsDeletedAtExit) {
  char pattern[] = "/tmp/tovalu-startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/start.log";
  const tRun run = runProbe(("--destination file " + path + " overwrite").c_str(), "probe line");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(" --destination file " + path + " "), std::string::npos) << run.output;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "probe line\r\n");
  unlink(path.c_str());
  rmdir(pattern);
}

TEST(TraceStartup, SerialDestinationSendsToTheTerminal) {
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  const tRun run = runProbe("--destination serial 9600", "over the line");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(" --destination serial 9600 "), std::string::npos) << run.output;
  EXPECT_EQ(terminal.read(15, 500), "over the line\n\r");
}

}  // namespace
