// TVL_TRACE_CONFIG at start-up, in fresh processes; exit with a file destination.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "startupRun.h"
#include "tTempFolder.h"
#include "traceTestSupport.h"

namespace {

using traceConfigTest::runProbe;
using traceConfigTest::tRun;

// A null text runs the probe without the variable, so the probe's output must equal the complete
// start-up text.
TEST(TraceStartup, WithoutTheVariableTheDefaultsHold) {
  const tRun run = runProbe(nullptr);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, traceConfigTest::kStartupText);
}

TEST(TraceStartup, TheVariableIsAppliedAtConstruction) {
  const tRun run = runProbe("--off --timestamp on --prefixwidth 20 --verbosity >=7 --destination mox");
  EXPECT_EQ(run.exitCode, 0);
  // The text lists the options in its own order, not the order given. "--verbosity >=7" shows up
  // twice: it switches the verbosity field on, and it joins the start-up condition with &&, giving
  // "verbosity>=100 && verbosity>=7" instead of replacing it.
  EXPECT_EQ(run.output,
            "--off --destination mox --compname on --compver off --linenumber on --filename on --filepath off "
            "--threadid off --timestamp on --timedelta off --verbosity on --indent on --truncation on "
            "--prefixwidth 20 --filter \"verbosity>=100 && verbosity>=7\" --mutex off --calibrate 0 0 0");
}

TEST(TraceStartup, OddTextsGiveAWorkingTrace) {
  // An unclosed quote, an option without its argument, a hex prefix without digits and unknown
  // options must neither stop the process nor switch the trace off. The comparison covers just the
  // leading "--on ", so what each text does to the other options is left open.
  for (const char* config : {"\"", "--destination", "--filter \"", "--prefixwidth 0x", "-- -- --nothing"}) {
    const tRun run = runProbe(config);
    EXPECT_EQ(run.exitCode, 0) << config;
    EXPECT_EQ(run.output.compare(0, 5, "--on "), 0) << config << ": " << run.output;
  }
}

TEST(TraceStartup, FileDestinationWritesAndIsDeletedAtExit) {
  const tovaluTest::tTempFolder folder("tovalu-startup");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.file("start.log");
  const tRun run = runProbe(("--destination file " + path + " overwrite").c_str(), "probe line");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(" --destination file " + path + " "), std::string::npos) << run.output;
  // Binary mode keeps the "\r\n" as written. The probe has ended by now, so its text must have
  // reached the file without further help.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "probe line\r\n");
}

// The body runs in two processes: the first starts the same test again with the variable set and
// returns, the second goes on to the checks at the end.
TEST(TraceStartup, FreshProcessOfOneTestStartsWithTheGivenVariable) {
  if (!tovaluTest::inFreshProcess()) {
    const tovaluTest::tChildResult child =
        tovaluTest::runCurrentTestInFreshProcess({"TVL_TRACE_CONFIG=--off --prefixwidth 33"});
    // A failed check in the child reaches the parent through the exit code, so the child's output
    // is added to the message.
    EXPECT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    return;
  }
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  EXPECT_FALSE(trace.isEnabled());
  EXPECT_NE(traceConfigTest::inquireText(trace).find(" --prefixwidth 33 "), std::string::npos);
}

}  // namespace
