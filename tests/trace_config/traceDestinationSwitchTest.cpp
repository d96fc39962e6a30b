// Switching destinations: the announcement, the restore of the old destination and the fallback
// to the debugger, each with its message lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tFileTraceDestination.h"
#include "trace/tMOXTraceDestination.h"
#include "traceTestSupport.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

// Switches a trace between two recording destinations and reads back what each one saw: lines
// written, opens, closes and the configuration handed to it. The fixture starts each test on a
// with clean counts, and a test makes an open fail by setting openResult to 0 before it calls
// setDestination. The trace is declared after both destinations, so it is destroyed first and
// cannot outlive the one it points to.
class DestinationSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.setDestination(a);
    // Wipes what the switch above recorded, so the tests count from zero. Assigning in place keeps
    // the address that the trace holds.
    a = tRecordingTraceDestination();
  }
  // Runs after a failed check too, so capture does not stay on for the next test.
  void TearDown() override { moxuTesting::captureDebugOutput(false); }
  tRecordingTraceDestination a;
  tRecordingTraceDestination b;
  tTrace trace;
};

TEST_F(DestinationSwitch, SuccessfulSwitchAnnouncesOnTheOldDestination) {
  EXPECT_EQ(trace.setDestination(b), &a);
  EXPECT_EQ(trace.getDestination(), &b);
  EXPECT_EQ(a.writes, std::vector<std::string>{"Switching trace destination to recording destination\n"});
  EXPECT_EQ(a.closes, 1u);
  EXPECT_EQ(b.opens, 1u);
  EXPECT_TRUE(b.writes.empty());
  // Switching to the current destination closes and re-opens it.
  trace.setDestination(b);
  EXPECT_EQ(b.closes, 1u);
  EXPECT_EQ(b.opens, 2u);
}

TEST_F(DestinationSwitch, FileThatCannotBeCreatedLeavesTheOldDestinationRestored) {
  nTOVAL100::tFileTraceDestination* file = nTOVAL100::tFileTraceDestination::getInstance();
  ASSERT_NE(file, nullptr);
  char path[] = "/nonexistent-folder/trace.log";
  char* argv[] = {path};
  file->configure(1, argv);
  // The old destination is returned even when the switch fails, so getDestination is what tells
  // the outcome.
  EXPECT_EQ(trace.setDestination(*file), &a);
  EXPECT_EQ(trace.getDestination(), &a);
  const std::vector<std::string> expected = {"Switching trace destination to File = /nonexistent-folder/trace.log\n",
                                             "Trace destination couldn't be opened!\n",
                                             "Trace destination remains unchanged.\n"};
  EXPECT_EQ(a.writes, expected);
  // The old destination got its own configuration text back before it was opened again.
  EXPECT_EQ(a.configuredWith, (std::vector<std::string>{"--destination", "recording"}));
  // One close for the attempted switch, one open for the restore.
  EXPECT_EQ(a.closes, 1u);
  EXPECT_EQ(a.opens, 1u);
  EXPECT_STREQ(file->getConfiguredPath(), "C:/DebugTrace.out");
}

TEST_F(DestinationSwitch, FailedRestoreFallsBackToTheDebugger) {
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  // a is already open here, so this result counts only when the restore opens it again.
  a.openResult = 0;
  b.openResult = 0;
  EXPECT_EQ(trace.setDestination(b), &a);
  EXPECT_EQ(trace.getDestination(), &nTOVAL100::tMOXTraceDestination::getInstance());
  EXPECT_EQ(a.writes, std::vector<std::string>{"Switching trace destination to recording destination\n"});
  EXPECT_EQ(moxuTesting::takeDebugOutput(),
            "Trace destination couldn't be opened and previous destination couldn't be restored!\n"
            "The trace destination has been changed to MOX print to debugger by default\n");
  EXPECT_EQ(b.opens, 1u);
  EXPECT_EQ(a.opens, 1u);
}

TEST_F(DestinationSwitch, MessagesFollowTheEnabledSwitch) {
  trace.disable();
  b.openResult = 0;
  trace.setDestination(b);
  EXPECT_EQ(trace.getDestination(), &a);
  // With the trace off the failed switch is silent, yet the restore still takes place.
  EXPECT_TRUE(a.writes.empty());
  EXPECT_TRUE(b.writes.empty());
}

TEST_F(DestinationSwitch, SwitchWithoutMemoryForTheOldTextStillRestores) {
  b.openResult = 0;
  moxuTesting::failNthAllocation(1);
  trace.setDestination(b);
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(trace.getDestination(), &a);
  // The first allocation failed, so there was no saved text to configure a with; it is simply
  // opened again.
  EXPECT_TRUE(a.configuredWith.empty());
  ASSERT_EQ(a.writes.size(), 3u);
  EXPECT_EQ(a.writes[1], "Trace destination couldn't be opened!\n");
}

TEST_F(DestinationSwitch, MessageLinesJoinALineInProgress) {
  trace.put("partial ");
  trace.setDestination(b);
  EXPECT_EQ(a.writes, std::vector<std::string>{"partial Switching trace destination to recording destination\n"});
}

}  // namespace
