// The system tracer destinations (lttng, etw) against a recording tracer module: which text of a
// line becomes the event's text, which fields it carries, and how the destination opens, fails
// and is configured.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "moxuTesting.h"
#include "platform/iLib.h"
#include "platform/tThreadUtility.h"
#include "tEnvironment.h"
#include "tRecordingLineTracer.h"
#include "trace/tBlockTracer.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tSystemTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tSystemTraceDestination;
using nTOVAL100::tTrace;
using tovaluTest::tRecordedEvent;
using tovaluTest::tRecordingTracerControl;

namespace {

// The recording modules of the two tracers, each with its own events.
tRecordingTracerControl* gControls[2] = {nullptr, nullptr};

std::string inquired() {
  char text[1024];
  unsigned int needed = 0;
  tTrace::getInstance().inquire(text, sizeof text, &needed);
  return text;
}

class SystemDestination : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    // Both destinations load their modules from the recording folder; the variable is put back
    // at once, since the kernel twin is loaded through it as well.
    const tovaluTest::tScopedEnvironment modules("MOXU_MODULE_PATH", RECORDING_TRACER_FOLDER);
    const char* const locators[2] = {"moxktp://localhost/tovalu_lttng", "moxktp://localhost/tovalu_etw"};
    for (int i = 0; i < 2; ++i) {
      long status = 0;
      iLib* const lib = libLoad(iLib::tParamLoad{1, locators[i], 0}, &status);
      ASSERT_NE(lib, nullptr) << status;
      gControls[i] = static_cast<tRecordingTracerControl*>(lib->getInterface(tovaluTest::kRecordingTracerControl, 0));
      ASSERT_NE(gControls[i], nullptr);
    }
    for (const char* name : {"lttng", "etw"}) {
      tTrace::getInstance().pushConfiguration();
      tTrace::getInstance().configure((std::string("--destination ") + name).c_str());
      tTrace::getInstance().popConfiguration();
    }
  }

  void SetUp() override {
    gControl = gControls[std::string(GetParam()) == "etw" ? 1 : 0];
    ASSERT_NE(gControl, nullptr);
    tTrace::getInstance().pushConfiguration();
    tTrace::getInstance().configure("--filter --prefixwidth 50");
    tTrace::getInstance().configure((std::string("--destination ") + GetParam()).c_str());
    ASSERT_EQ(tTrace::getInstance().getDestination(),
              &tSystemTraceDestination::getInstance(
                  std::string(GetParam()) == "etw" ? tSystemTraceDestination::kEtw : tSystemTraceDestination::kLttng));
    events();
  }
  void TearDown() override {
    tTrace::getInstance().popConfiguration();
    gControl->enabled = 1;
    gControl->openFailure.clear();
  }

  // The events recorded since the last call.
  std::vector<tRecordedEvent> events() {
    const std::lock_guard<std::mutex> guard(gControl->mutex);
    std::vector<tRecordedEvent> taken;
    taken.swap(gControl->events);
    return taken;
  }

  tRecordingTracerControl* gControl = nullptr;

  static void plainLine(const char* text, unsigned int lineNumber = 31) {
    tTrace::getInstance()
        .putPrefix("tracertest", tSSVersion(2, 5, 1, 3, 77), lineNumber, "tests/tracers/systemDestinationTest.cpp", 120,
                   tTrace::kTraceLine)
        .put(text)
        .endl();
  }
};

// Whatever the prefix holds, the event's text is what follows it, and the fields are the
// prefix's parts (the file as given, the version as text), not what the prefix shows of them.
TEST_P(SystemDestination, EventTextIsTheLineAfterItsPrefixWhateverThePrefixShows) {
  const std::string longName(300, 'c');
  const struct {
    const char* options;
    const char* component;
  } cases[] = {
      {"--compname on --linenumber on --filename on", "tracertest"},
      {"--compname off --linenumber off --filename off --indent off", "tracertest"},
      {"--compver on --threadid on --verbosity on --timestamp on --timedelta on --filepath on", "tracertest"},
      {"--prefixwidth 0 --truncation off", "tracertest"},
      // A prefix longer than the line buffer reaches the destination in chunks before the text.
      {"--prefixwidth 600 --truncation off", "tracertest"},
      {"--truncation off", longName.c_str()},
      // A name that holds a newline sends the prefix in pieces.
      {"--truncation off", "trac\nertest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    tTrace::getInstance().configure(c.options);
    events();
    tTrace::getInstance()
        .putPrefix(c.component, tSSVersion(2, 5, 1, 3, 77), 31, "tests/tracers/systemDestinationTest.cpp", 120,
                   tTrace::kTraceLine)
        .put("value ")
        .put(42)
        .endl();
    const std::vector<tRecordedEvent> recorded = events();
    ASSERT_EQ(recorded.size(), 1u);
    const tRecordedEvent& e = recorded[0];
    EXPECT_EQ(e.text, "value 42");
    EXPECT_EQ(e.component, std::string(c.component).substr(0, 63));
    EXPECT_EQ(e.componentVersion, "2.5.1f77");
    EXPECT_EQ(e.file, "tests/tracers/systemDestinationTest.cpp");
    EXPECT_EQ(e.lineNumber, 31u);
    EXPECT_EQ(e.verbosity, 120u);
    EXPECT_EQ(e.kind, 0u);
    EXPECT_EQ(e.nesting, 0);
    EXPECT_EQ(e.threadId, tThreadUtility::getCurrentThreadId());
  }
}

// A line longer than the buffer, a line with newlines inside (a hex dump, a status text) and a
// line built from many pieces each become one event, whole.
TEST_P(SystemDestination, LongAndMultiLineTextStaysInOneEvent) {
  const std::string longText = std::string(600, 'x') + "END";
  plainLine(longText.c_str());
  tTrace::getInstance()
      .putPrefix("tracertest", tSSVersion(), 40, "t.cpp", 120, tTrace::kTraceLine)
      .put("first\nsecond\n")
      .put("third")
      .endl();
  const unsigned char bytes[20] = {1, 2, 3};
  tTrace::getInstance()
      .putPrefix("tracertest", tSSVersion(), 41, "t.cpp", 120, tTrace::kTraceLine)
      .put(bytes, 20, 1)
      .endl();

  const std::vector<tRecordedEvent> recorded = events();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].text, longText);
  EXPECT_EQ(recorded[1].text, "first\nsecond\nthird");
  EXPECT_EQ(recorded[1].lineNumber, 40u);
  EXPECT_EQ(recorded[2].lineNumber, 41u);
  // Two dump lines, each with its line feed; only the line end of endl is not part of the text.
  EXPECT_NE(recorded[2].text.find("01 02 03"), std::string::npos) << recorded[2].text;
  EXPECT_EQ(std::count(recorded[2].text.begin(), recorded[2].text.end(), '\n'), 2) << recorded[2].text;
  EXPECT_EQ(recorded[2].text.back(), '\n');
}

TEST_P(SystemDestination, BlockLinesCarryTheirKindAndNesting) {
  {
    tTrace& trace = tTrace::getInstance();
    const nTOVAL100::tBlockTracer block(const_cast<char*>("tracertest"), tSSVersion(), 50, const_cast<char*>("t.cpp"),
                                        120, const_cast<char*>("work"), nullptr, static_cast<long*>(nullptr), trace);
    plainLine("inside", 51);
  }
  const std::vector<tRecordedEvent> recorded = events();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].kind, 1u);
  EXPECT_EQ(recorded[0].nesting, 0);
  EXPECT_EQ(recorded[0].text.rfind("work; ", 0), 0u) << recorded[0].text;
  EXPECT_EQ(recorded[1].kind, 0u);
  EXPECT_EQ(recorded[1].nesting, 1);
  EXPECT_EQ(recorded[1].text, "inside");
  EXPECT_EQ(recorded[2].kind, 2u);
  EXPECT_EQ(recorded[2].nesting, 0);
  EXPECT_EQ(recorded[2].text.rfind("} ", 0), 0u) << recorded[2].text;
}

// The trace's own messages have no prefix: their events have empty fields, and the line after
// them has its own again.
TEST_P(SystemDestination, LinesWithoutPrefixHaveEmptyFields) {
  tTrace::getInstance().put("no prefix").endl();
  plainLine("with prefix");
  tTrace::getInstance().configure("--destination mox");
  const std::vector<tRecordedEvent> recorded = events();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].text, "no prefix");
  EXPECT_EQ(recorded[0].component, "");
  EXPECT_EQ(recorded[0].lineNumber, 0u);
  EXPECT_EQ(recorded[1].component, "tracertest");
  EXPECT_EQ(recorded[2].text, "Switching trace destination to MOX print to debugger");
  EXPECT_EQ(recorded[2].component, "");
  EXPECT_EQ(recorded[2].file, "");
}

// Text a caller puts into the destination itself: each text ending in a line feed is an event.
TEST_P(SystemDestination, DirectPutsEndAnEventAtEachLineFeed) {
  nTOVAL100::iTraceDestination& destination = *tTrace::getInstance().getDestination();
  destination.put("one ", 4).put("two\n", 4).put("three\n");
  const std::vector<tRecordedEvent> recorded = events();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].text, "one two");
  EXPECT_EQ(recorded[1].text, "three");
}

// No session records the event: lines cost a test and go nowhere, and that is said once per open.
TEST_P(SystemDestination, DisabledEventDropsLinesAndSaysSoOnce) {
  gControl->enabled = 0;
  moxuTesting::captureDebugOutput(true);
  for (int i = 0; i < 5; ++i) plainLine("dropped");
  const std::string said = moxuTesting::takeDebugOutput();
  gControl->enabled = 1;
  plainLine("kept");
  moxuTesting::captureDebugOutput(false);
  const std::vector<tRecordedEvent> recorded = events();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].text, "kept");
  const std::string expected = std::string("tovalu: the ") + GetParam() + " destination: no tracing session records";
  ASSERT_NE(said.find(expected), std::string::npos) << said;
  EXPECT_EQ(said.find(expected), said.rfind(expected)) << said;
}

TEST_P(SystemDestination, InquireAndSavedConfigurationsNameTheDestination) {
  const std::string option = std::string(" --destination ") + GetParam();
  EXPECT_NE(inquired().find(option + " --compname"), std::string::npos) << inquired();
  tTrace::getInstance().pushConfiguration();
  tTrace::getInstance().configure("--destination mox");
  EXPECT_NE(inquired().find(" --destination mox "), std::string::npos);
  tTrace::getInstance().popConfiguration();
  EXPECT_NE(inquired().find(option + " "), std::string::npos) << inquired();
  events();
  plainLine("after pop");
  EXPECT_EQ(events().size(), 1u);
}

// A tracer that cannot record leaves the trace where it was, says why, and takes no arguments.
TEST_P(SystemDestination, FailedOpenKeepsTheTraceWhereItWasAndSaysWhy) {
  tTrace::getInstance().configure("--destination mox");
  gControl->openFailure = "no recorder for this test";
  moxuTesting::captureDebugOutput(true);
  // Each run hands a token of its own: a finding is said once per text.
  tTrace::getInstance().configure((std::string("--destination ") + GetParam() + " stray-" + GetParam()).c_str());
  const std::string said = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  EXPECT_EQ(tTrace::getInstance().getDestination(), &nTOVAL100::tMOXTraceDestination::getInstance());
  EXPECT_NE(said.find(std::string("the ") + GetParam() + " destination couldn't be opened: no recorder for this test"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(std::string("\"stray-") + GetParam() +
                      "\" is ignored: the system tracer destinations take no arguments"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Trace destination couldn't be opened!"), std::string::npos) << said;
}

// Threads writing at once without the line lock: each line is one event with its own thread's
// fields and text.
TEST_P(SystemDestination, ThreadsWithoutTheLockEachGetTheirOwnEvents) {
  constexpr int kThreads = 8;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  std::vector<std::uint64_t> ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ids] {
      ids[t] = tThreadUtility::getCurrentThreadId();
      for (int i = 0; i < kLines; ++i) {
        tTrace::getInstance()
            .putPrefix("tracertest", tSSVersion(), static_cast<unsigned int>(t), "t.cpp", 120, tTrace::kTraceLine)
            .put("thread ")
            .put(t)
            .put(" line ")
            .put(i)
            .put(std::string(t * 40, '.'))
            .endl();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<tRecordedEvent> recorded = events();
  ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const tRecordedEvent& e : recorded) {
    ASSERT_LT(e.lineNumber, static_cast<std::uint32_t>(kThreads));
    const int t = static_cast<int>(e.lineNumber);
    EXPECT_EQ(e.threadId, ids[t]);
    EXPECT_EQ(e.text, "thread " + std::to_string(t) + " line " + std::to_string(next[t]) + std::string(t * 40, '.'));
    ++next[t];
  }
}

INSTANTIATE_TEST_SUITE_P(Tracers, SystemDestination, ::testing::Values("lttng", "etw"));

}  // namespace
