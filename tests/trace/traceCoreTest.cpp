// The append step, endl and the text put overloads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/iTraceable.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tThreadLine.h"
#include "trace/tTrace.h"
#include "support/textCopy.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

class TraceCore : public ::testing::Test {
 protected:
  void SetUp() override { trace.setDestination(destination); }
  tRecordingTraceDestination destination;
  tTrace trace;
};

TEST_F(TraceCore, LongTextReachesTheDestinationInChunksOf255) {
  const std::string text(600, 'x');
  trace.put(text.c_str()).endl();
  ASSERT_EQ(destination.writes.size(), 3u);
  EXPECT_EQ(destination.writes[0], std::string(255, 'x'));
  EXPECT_EQ(destination.writes[1], std::string(255, 'x'));
  EXPECT_EQ(destination.writes[2], std::string(90, 'x') + "\n");
}

// Short pieces are copied with overlapping fixed-size moves: every length must land exactly, with
// nothing written before or after it.
TEST(TextCopy, EveryLengthCopiesExactlyItsBytes) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t n = 0; n <= source.size(); ++n) {
    std::string target(source.size() + 8, '#');
    nTOVAL100::copyText(&target[4], source.data(), n);
    EXPECT_EQ(target, std::string(4, '#') + source.substr(0, n) + std::string(source.size() + 4 - n, '#')) << n;
  }
}

TEST(TextCopy, EveryLengthFillsExactlyItsBytes) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string target(48, '#');
    nTOVAL100::fillText(&target[4], '-', n);
    EXPECT_EQ(target, std::string(4, '#') + std::string(n, '-') + std::string(44 - n, '#')) << n;
  }
}

// The newline test reads words: a newline at any position of any length is found, and bytes
// next to it (0x0B, 0x8A, 0x09) are not taken for one.
TEST(TextCopy, NewlineIsFoundAtEveryPosition) {
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string text(n, '\x0B');
    for (std::size_t i = 0; i < n; i += 2) text[i] = i % 4 == 0 ? '\x8A' : '\x09';
    EXPECT_FALSE(nTOVAL100::holdsNewline(text.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string marked = text;
      marked[at] = '\n';
      EXPECT_TRUE(nTOVAL100::holdsNewline(marked.data(), n)) << n << " at " << at;
    }
  }
}

TEST_F(TraceCore, NewlineSendsTheWholeBufferAtTheEndOfTheAppend) {
  trace.put("a\nb");
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_EQ(destination.writes[0], "a\nb");
  trace.put("c").endl();
  ASSERT_EQ(destination.writes.size(), 2u);
  EXPECT_EQ(destination.writes[1], "c\n");

  // A text whose newline fills the buffer exactly: the full buffer goes at once, and the send
  // for the newline then hands over the empty rest.
  destination.writes.clear();
  trace.put((std::string(254, 'y') + "\n").c_str());
  EXPECT_EQ(destination.writes, (std::vector<std::string>{std::string(254, 'y') + "\n", ""}));
}

// Literals and numbers are put in place when they fit; at every fill level of the buffer they
// reach the destination in the same chunks as the same text put from a measured string.
TEST_F(TraceCore, LiteralsAndNumbersKeepTheChunksAtEveryFillLevel) {
  const std::string literalText = "0123456789abcde";  // what the literal puts below append
  const std::string numberText = "4294967295";
  const std::string signedTexts[] = {"-9223372036854775808", "-7", "12"};
  const std::string newlineText = "ab\ncd";
  for (std::size_t fill = 230; fill <= 255; ++fill) {
    SCOPED_TRACE(fill);
    const std::string before(fill, '.');
    const auto writesOf = [&](const std::function<void(tTrace&)>& output) {
      tRecordingTraceDestination recorded;
      tTrace t;
      t.setDestination(recorded);
      t.put(before.c_str());
      output(t);
      t.endl();
      return recorded.writes;
    };
    const std::string measured[] = {literalText,    numberText,     signedTexts[0],
                                    signedTexts[1], signedTexts[2], newlineText};
    const auto literal = writesOf([](tTrace& t) {
      t.put("0123456789abcde").put(4294967295u).put(static_cast<__int64>(INT64_MIN)).put(-7).put(12).put("ab\ncd");
    });
    const auto viaStrings = writesOf([&](tTrace& t) {
      for (const std::string& text : measured) t.put(std::string(text));
    });
    EXPECT_EQ(literal, viaStrings);
  }
}

TEST_F(TraceCore, ExplicitLengthCopiesExactlyThatManyBytes) {
  trace.put("abc", 2).endl();
  // a, NUL, b: the chunk holds all three, a destination reading a C text sees only the a.
  trace.put("a\0b", 3).endl();
  ASSERT_EQ(destination.writes.size(), 2u);
  EXPECT_EQ(destination.writes[0], "ab\n");
  EXPECT_EQ(destination.writes[1], "a");
}

TEST_F(TraceCore, TextOverloadsAppendTheirCharacters) {
  const std::string withNul("ab\0cd", 5);
  trace.put(withNul)
      .put(std::wstring{wchar_t(0x0141), wchar_t(0x0078)})
      .put(static_cast<signed char>('-'))
      .put(static_cast<unsigned char>('+'))
      .put('!')
      .endl();
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_EQ(destination.writes[0], "abAx-+!\n");
}

TEST_F(TraceCore, CharacterOverloadsAppendANulByte) {
  trace.put('a').put(static_cast<unsigned char>(0)).put('b').endl();
  trace.put(std::wstring{L'c', L'\0', L'd'}).endl();
  ASSERT_EQ(destination.writes.size(), 2u);
  EXPECT_EQ(destination.writes[0], "a");
  EXPECT_EQ(destination.writes[1], "c");
}

TEST_F(TraceCore, EmptyAndNullTextsDoNothing) {
  trace.put("").put(static_cast<const char*>(nullptr)).put(std::string()).put(std::wstring());
  trace.put(static_cast<const char*>(nullptr), 5);
  EXPECT_TRUE(destination.writes.empty());
  trace.endl();
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_EQ(destination.writes[0], "\n");
}

TEST_F(TraceCore, DisabledTraceWritesNothing) {
  trace.disable();
  trace.put("hidden").put(std::string(300, 'y').c_str()).endl();
  EXPECT_TRUE(destination.writes.empty());
  trace.enable();
  trace.put("shown").endl();
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_EQ(destination.writes[0], "shown\n");
}

unsigned __int64 gTicks = 0;
unsigned __int64 fakeCounter() { return gTicks; }

TEST_F(TraceCore, EndlRecordsTheLineEndEvenWhileDisabled) {
  trace.setCounterSource(&fakeCounter);
  trace.disableComponentName();
  trace.disableLineNumber();
  trace.disableFileName();
  trace.enableTimeDelta();
  trace.setMinPrefixWidth(0);
  trace.disableTruncation();

  gTicks = 1000;
  trace.disable();
  trace.endl();
  trace.enable();
  gTicks = 1700;
  trace.putPrefix("c", tSSVersion(), 1, "f", 200, tTrace::kTraceLine).endl();
  ASSERT_FALSE(destination.writes.empty());
  EXPECT_EQ(destination.writes.back(), "[700] \n");
}

class tTraceablePoint : public nTOVAL100::iTraceable {
 public:
  void traceTo(tTrace& trace) const override { trace.put("(").put("3").put(",").put("4").put(")"); }
};

TEST_F(TraceCore, TraceableObjectsWriteThemselves) {
  trace.put(tTraceablePoint()).endl();
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_EQ(destination.writes[0], "(3,4)\n");
}

// Each trace keeps the line a thread is writing on it apart from the thread's lines on other
// traces: text, suppression and the end of the line.
TEST(TraceLines, UnfinishedLinesOnSeveralTracesOfOneThreadStayApart) {
  tRecordingTraceDestination destinations[3];
  std::unique_ptr<tTrace> traces[3];
  for (int i = 0; i < 3; ++i) {
    traces[i].reset(new tTrace);
    traces[i]->setDestination(destinations[i]);
    destinations[i].writes.clear();
  }
  traces[0]->put("a1 ");
  traces[1]->putPrefix("c", tSSVersion(), 1, "f", 1, tTrace::kTraceLine).put("rejected");
  traces[2]->put("c1 ");
  traces[0]->put(12u).put(" a2").endl();
  traces[2]->put(std::string(300, 'c')).put(" c2");
  EXPECT_TRUE(traces[1]->lineIsSuppressed());
  EXPECT_FALSE(traces[2]->lineIsSuppressed());
  traces[1]->endl();
  traces[1]->put("b\n");
  traces[2]->endl();

  EXPECT_EQ(destinations[0].writes, std::vector<std::string>({"a1 12 a2\n"}));
  EXPECT_EQ(destinations[1].writes, std::vector<std::string>({"b\n"}));
  const std::string line = "c1 " + std::string(300, 'c') + " c2\n";
  EXPECT_EQ(destinations[2].writes, std::vector<std::string>({line.substr(0, 255), line.substr(255)}));
}

// A thread keeps unfinished lines on a few traces at once. A trace that goes away frees its line;
// beyond that many unfinished lines, the oldest one's text gives way (said once), and every
// other line stays whole.
TEST(TraceLines, MoreUnfinishedLinesThanAThreadKeeps) {
  constexpr unsigned int kTraces = nTOVAL100::tThreadLine::kSlots + 1;
  moxuTesting::captureDebugOutput(true);
  std::vector<std::string> written[kTraces];
  std::thread([&] {
    // Traces that end with an unfinished line leave nothing behind.
    for (int i = 0; i < 10; ++i) {
      tRecordingTraceDestination gone;
      tTrace trace;
      trace.setDestination(gone);
      trace.put("never ended");
    }
    tRecordingTraceDestination destinations[kTraces];
    std::unique_ptr<tTrace> traces[kTraces];
    for (unsigned int i = 0; i < kTraces; ++i) {
      traces[i].reset(new tTrace);
      traces[i]->setDestination(destinations[i]);
      destinations[i].writes.clear();
      traces[i]->put("line ").put(i);
    }
    for (unsigned int i = kTraces; i-- > 0;) {
      traces[i]->endl();
      written[i] = destinations[i].writes;
    }
  }).join();
  const std::string said = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);

  EXPECT_EQ(written[0], std::vector<std::string>({"\n"}));
  for (unsigned int i = 1; i < kTraces; ++i) {
    EXPECT_EQ(written[i], std::vector<std::string>({"line " + std::to_string(i) + "\n"}));
  }
  // The debugger output also shows the destination switches.
  const std::size_t notice = said.find("\ntovalu: ");
  EXPECT_NE(notice, std::string::npos) << said;
  EXPECT_EQ(said.find("tovalu: ", notice + 2), std::string::npos) << said;
}

TEST(TraceSingleton, SameObjectWhateverTheName) {
  tTrace& a = tTrace::getInstance();
  EXPECT_EQ(&a, &tTrace::getInstance("other"));
  EXPECT_EQ(&a, &tTrace::getInstance(nullptr));
}

TEST(TraceSingleton, StartUpState) {
  tTrace trace;
  EXPECT_EQ(trace.isEnabled(), 1u);
  EXPECT_EQ(trace.componentNameIsEnabled(), 1u);
  EXPECT_EQ(trace.componentVersionIsEnabled(), 0u);
  EXPECT_EQ(trace.lineNumberIsEnabled(), 1u);
  EXPECT_EQ(trace.fileNameIsEnabled(), 1u);
  EXPECT_EQ(trace.filePathIsEnabled(), 0u);
  EXPECT_EQ(trace.timeStampIsEnabled(), 0u);
  EXPECT_EQ(trace.timeDeltaIsEnabled(), 0u);
  EXPECT_EQ(trace.verbosityIsEnabled(), 0u);
  EXPECT_EQ(trace.threadIdIsEnabled(), 0u);
  EXPECT_EQ(trace.mutexIsEnabled(), 0u);
  EXPECT_EQ(trace.indentingIsEnabled(), 1u);
  EXPECT_EQ(trace.truncationIsEnabled(), 1u);
  EXPECT_EQ(trace.getMinPrefixWidth(), 50u);
  EXPECT_EQ(trace.getNestingLevel(), 0);
  EXPECT_EQ(trace.getDestination(), &nTOVAL100::tMOXTraceDestination::getInstance());
  trace.setMinPrefixWidth(0xFFFFFFFFul);
  EXPECT_EQ(trace.getMinPrefixWidth(), 0xFFFFFFFFul);
}

}  // namespace
