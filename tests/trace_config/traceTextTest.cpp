// The trace's configuration text, and saving and restoring configurations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tMOXTraceDestination.h"
#include "traceTestSupport.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;
using traceConfigTest::inquireText;
using traceConfigTest::kStartupText;
using traceConfigTest::withoutCalibration;

namespace {

TEST(TraceText, StartUpText) {
  tTrace trace;
  EXPECT_EQ(inquireText(trace), kStartupText);
}

TEST(TraceText, SizeQueryAndShortBuffers) {
  tTrace trace;
  unsigned int needed = 0;
  trace.inquire(nullptr, 0, &needed);
  EXPECT_EQ(needed, std::strlen(kStartupText) + 1);
  char small[10];
  std::memset(small, 'x', sizeof small);
  needed = 0;
  trace.inquire(small, sizeof small, &needed);
  EXPECT_STREQ(small, "--on --de");
  EXPECT_EQ(needed, std::strlen(kStartupText) + 1);
  // A buffer that ends inside the destination's piece is cut there too.
  char cut[8];
  trace.inquire(cut, sizeof cut, nullptr);
  EXPECT_STREQ(cut, "--on --");
  char one[1] = {'x'};
  trace.inquire(one, 1, nullptr);
  EXPECT_EQ(one[0], '\0');
}

TEST(TraceText, EachSwitchIsNamedWithItsOwnValue) {
  // Switches that start alike, set apart, so that a swap of two names in the text shows.
  const struct {
    const char* text;
    const char* named;
  } cases[] = {
      {"--indent off --truncation on", " --indent off --truncation on"},
      {"--indent on --truncation off", " --indent on --truncation off"},
      {"--filepath on --filename off", " --filename off --filepath on"},
      {"--timestamp on --timedelta off", " --timestamp on --timedelta off"},
      {"--timestamp off --timedelta on", " --timestamp off --timedelta on"},
  };
  for (const auto& c : cases) {
    tTrace trace;
    trace.configure(c.text);
    EXPECT_NE(inquireText(trace).find(c.named), std::string::npos) << c.text << ": " << inquireText(trace);
    // A saved text applies each switch back to itself.
    trace.pushConfiguration();
    trace.configure("--indent on --truncation on --filepath off --filename on --timestamp off --timedelta off");
    trace.popConfiguration();
    EXPECT_NE(inquireText(trace).find(c.named), std::string::npos) << c.text << ": " << inquireText(trace);
  }
}

TEST(TraceText, ReapplyingTheTextGivesTheSameText) {
  tTrace trace;
  trace.configure("--off --compname off --compver on --filepath on --threadid on --timestamp on --timedelta on "
                  "--verbosity ==7 --indent off --truncation off --prefixwidth 77 --linenumber off --mutex on");
  const std::string text = inquireText(trace);
  EXPECT_NE(text.find("--off --destination mox --compname off --compver on --linenumber off"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" --prefixwidth 77 --filter \"verbosity>=100 && verbosity==7\" --mutex on"), std::string::npos)
      << text;
  tTrace copy;
  copy.configure(text.c_str());
  EXPECT_EQ(traceConfigTest::withoutCalibration(inquireText(copy)), traceConfigTest::withoutCalibration(text));
  trace.disableMutex();
  copy.disableMutex();
}

class SavedConfigurations : public ::testing::Test {
 protected:
  void SetUp() override { trace.setDestination(destination); }
  tRecordingTraceDestination destination;
  tTrace trace;
};

TEST_F(SavedConfigurations, TwoPushesAndTwoPopsRestoreInReverseOrder) {
  const std::string first = inquireText(trace);
  trace.pushConfiguration();
  trace.configure("--timestamp on --prefixwidth 10 --filter \"linenumber>3\"");
  const std::string second = inquireText(trace);
  trace.pushConfiguration();
  trace.configure("--off --timestamp off --filter \"compname==x\" --indent off");
  ASSERT_NE(inquireText(trace), second);

  // Each restored text calibrates again, so only the overheads may differ.
  trace.popConfiguration();
  EXPECT_EQ(withoutCalibration(inquireText(trace)), withoutCalibration(second));
  trace.popConfiguration();
  EXPECT_EQ(withoutCalibration(inquireText(trace)), withoutCalibration(first));
  // The destination was named in the saved texts but stays, since "recording" names none.
  EXPECT_EQ(trace.getDestination(), &destination);

  trace.configure("--compver on");
  const std::string now = inquireText(trace);
  trace.popConfiguration();  // empty stack: nothing happens
  EXPECT_EQ(inquireText(trace), now);
}

TEST_F(SavedConfigurations, SavedEmptyFilterDoesNotEmptyTheCurrentOne) {
  trace.configure("--filter");
  trace.pushConfiguration();
  trace.configure("--filter \"compname==a\"");
  trace.popConfiguration();
  EXPECT_EQ(traceConfigTest::filterText(trace), " --filter \"compname==a\"");
}

TEST_F(SavedConfigurations, FailedAllocationsDropThePushOrThePop) {
  traceConfigTest::loadTwin();
  const long live = moxuTesting::liveBlockCount();
  const std::string before = inquireText(trace);
  for (unsigned long nth : {1ul, 2ul}) {  // the text, then the stack's storage
    moxuTesting::failNthAllocation(nth);
    trace.pushConfiguration();
    moxuTesting::resetAllocationFaults();
    trace.configure("--off");
    trace.popConfiguration();
    EXPECT_EQ(trace.isEnabled(), 0u) << nth;
    trace.enable();
    EXPECT_EQ(moxuTesting::liveBlockCount(), live) << nth;
  }
}

TEST(SavedConfigurationsPop, TextWithoutTokenVectorIsDropped) {
  traceConfigTest::loadTwin();
  const long live = moxuTesting::liveBlockCount();
  {
    tTrace trace;
    const std::string before = inquireText(trace);
    trace.pushConfiguration();
    trace.configure("--off");
    moxuTesting::failNthAllocation(1);  // the token vector of the popped text
    trace.popConfiguration();
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(trace.isEnabled(), 0u);
    trace.popConfiguration();
    EXPECT_EQ(trace.isEnabled(), 0u);  // the text was dropped, not kept
    trace.enable();
    EXPECT_EQ(withoutCalibration(inquireText(trace)), withoutCalibration(before));
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

TEST(SavedConfigurationsAtDestruction, DestructorPopsEverySavedText) {
  tRecordingTraceDestination destination;
  traceConfigTest::loadTwin();
  const long live = moxuTesting::liveBlockCount();
  {
    tTrace trace;
    trace.setDestination(destination);
    for (int i = 0; i < 5; ++i) trace.pushConfiguration();
    destination.writes.clear();
    trace.configure("--off");
  }
  EXPECT_TRUE(destination.writes.empty());
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

// Every filter that configuration can make comes back exactly through its saved text: values
// that an expression cannot hold (a double quote, a space, "|", "&", nothing at all), operators
// it would read differently, and unrecognised operators. Each row is applied to a trace as the
// tokens given; the filter must survive push, a change and pop, and decide lines as before.
TEST(TraceText, EveryFilterComesBackThroughPushAndPop) {
  const struct {
    std::vector<std::string> tokens;
    unsigned int verbosity;  // of the two lines below
    const char* component;   // a line from this component passes the filter
    const char* other;       // and one from this component does not
  } cases[] = {
      {{"--filter", "compname==a\"b"}, 1, "a\"b", "a"},
      {{"--filter", "compname==a||compname==b\"c"}, 1, "b\"c", "b"},
      // Switch arguments add to the start-up condition "verbosity>=100".
      {{"--compname", "==a b"}, 200, "a b", "a"},
      {{"--compname", "==x|y", "--filename", "!=f&g"}, 200, "x|y", "x"},
      {{"--compname", "==a\" b"}, 200, "a\" b", "a\""},
      {{"--compname", "=="}, 200, "", "a"},
      {{"--compname", "> =x"}, 200, "b", "="},
      {{"--compname", "!= "}, 200, "a", ""},
      // Unrecognised operators repeat the last outcome.
      {{"--filter", "comp==keep", "--compname", "abc"}, 1, "keep", "other"},
      {{"--verbosity", "5", "--filter", "|| compname==x"}, 1, "x", "y"},
      {{"--filter", "--compname", "==a b", "--filter", "|| compname==c && verbosity<9"}, 1, "c", "d"},
      {{"--filter", "compname===x || compname==y", "--compname", "==q r", "--filter", "|| compname==z"}, 1, "z", "=x"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& token : c.tokens) shown += " [" + token + "]";
    SCOPED_TRACE(shown);
    tRecordingTraceDestination destination;
    tTrace trace;
    trace.setDestination(destination);
    traceConfigTest::tArgv argv(c.tokens);
    trace.configure(argv.argc(), argv.argv());
    const std::string before = traceConfigTest::filterText(trace);

    trace.pushConfiguration();
    trace.configure("--filter \"compname==changed\"");
    trace.popConfiguration();
    EXPECT_EQ(traceConfigTest::filterText(trace), before);

    destination.writes.clear();
    trace.putPrefix(c.component, tSSVersion(), 1, "f.cpp", c.verbosity, tTrace::kTraceLine).put("passes").endl();
    trace.putPrefix(c.other, tSSVersion(), 1, "f.cpp", c.verbosity, tTrace::kTraceLine).put("fails").endl();
    ASSERT_EQ(destination.writes.size(), 1u);
    EXPECT_NE(destination.writes[0].find("passes"), std::string::npos) << destination.writes[0];
  }
}

TEST(TraceText, FiltersThatAnExpressionHoldsKeepTheirExpressionText) {
  tTrace trace;
  trace.configure("--filter \"compname===x || compver>=1 && filename<b<c\"");
  EXPECT_EQ(traceConfigTest::filterText(trace), " --filter \"compname===x || compver>=1 && filename<b<c\"");
  // One that does not: the expression's conditions stay an expression around it.
  trace.configure("--filter \"compname==a\" --compname \"==b c\" --filter \"|| verbosity>7\"");
  // "--filterhex": conjunction 01 (&&), field 00 (compname), then "== b c".
  EXPECT_EQ(traceConfigTest::filterText(trace),
            " --filter \"compname==a\" --filterhex 01003D3D20622063 --filter \"|| verbosity>7\"");
}

}  // namespace
