// The default destination: the platform's debugger print.
#include <gtest/gtest.h>

#include <cstring>

#include "moxuTesting.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tMOXTraceDestination;

namespace {

// Checks the debugger-print destination, directly and through a default-built trace, by reading
// back what it prints. SetUp turns the capture of debug output on, the tests write and then take
// the captured text to compare it, and TearDown turns the capture off again. The buffer tests of
// inquire need no output; they check the returned end pointer and the size asked for.
class DebuggerDestination : public ::testing::Test {
 protected:
  void SetUp() override {
    moxuTesting::captureDebugOutput(true);
    // Discards text captured earlier, so that a test compares only what it printed itself.
    moxuTesting::takeDebugOutput();
  }
  void TearDown() override { moxuTesting::captureDebugOutput(false); }
  tMOXTraceDestination& destination = tMOXTraceDestination::getInstance();
};

TEST_F(DebuggerDestination, BothPutFormsReachTheDebuggerOutput) {
  destination.put("whole text\n");
  destination.put("abcdef", 3);
  destination.put("%d%s", 4);  // the text is printed, never used as a format
  // A length beyond what a printf precision holds still prints the text up to its NUL.
  destination.put(" long", 0x80000000u);
  destination.put(" longest", 0xFFFFFFFFu);
  destination.put("", 0xFFFFFFFFu);
  EXPECT_EQ(moxuTesting::takeDebugOutput(), "whole text\nabc%d%s long longest");
}

TEST_F(DebuggerDestination, TraceLinesArriveWhole) {
  nTOVAL100::tTrace trace;
  // No destination is set on this trace, so the text arrives here only because the debugger print
  // is the default.
  trace.put("line ").put("42").endl();
  EXPECT_EQ(moxuTesting::takeDebugOutput(), "line 42\n");
}

TEST_F(DebuggerDestination, InquireFollowsTheConvention) {
  unsigned int needed = 0;
  EXPECT_EQ(destination.inquire(nullptr, 0, &needed), nullptr);
  // 18 characters of " --destination mox" and the NUL.
  EXPECT_EQ(needed, 19u);

  char small[10];
  std::memset(small, '#', sizeof small);
  char* end = destination.inquire(small, sizeof small, &needed);
  EXPECT_STREQ(small, " --destin");
  // Ten bytes hold nine characters and the NUL; the returned pointer stands on that NUL, and the
  // needed size stays that of the whole text.
  EXPECT_EQ(end, small + 9);
  EXPECT_EQ(needed, 19u);

  char full[32];
  end = destination.inquire(full, sizeof full, nullptr);
  EXPECT_STREQ(full, " --destination mox");
  EXPECT_EQ(end, full + 18);
}

TEST_F(DebuggerDestination, FixedAnswers) {
  EXPECT_EQ(destination.open(), 1u);
  destination.close();
  char* argv[] = {const_cast<char*>("x")};
  destination.configure(1, argv);
  EXPECT_STREQ(destination.getDescription(), "MOX print to debugger");
  EXPECT_EQ(moxuTesting::takeDebugOutput(), "");
}

}  // namespace
