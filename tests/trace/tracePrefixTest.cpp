// The line prefix: fields, budget and padding, file names, nesting, time fields and the prototype.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tEnvironment.h"
#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"
#include "trace/tTraceFilter.h"

using nTOVAL100::tTrace;
using nTOVAL100::tTraceFilter;
using tovaluTest::tRecordingTraceDestination;

namespace {

class TracePrefix : public ::testing::Test {
 protected:
  void SetUp() override { trace.setDestination(destination); }

  // The text of one line: a prefix with these arguments, "x" and endl.
  std::string line(const char* component, const char* file, tTrace::tTraceType type = tTrace::kTraceLine,
                   unsigned int verbosity = 105) {
    destination.writes.clear();
    trace.putPrefix(component, tSSVersion(0x1A30C0D5u), 123, file, verbosity, type).put("x").endl();
    return destination.text();
  }

  tRecordingTraceDestination destination;
  tTrace trace;
};

struct tPrefixCase {
  const char* name;
  std::function<void(tTrace&)> setup;
  const char* component;
  const char* file;
  std::string expected;  // without the trailing "x\n"
};

TEST_F(TracePrefix, LayoutTable) {
  const std::string name60(60, 'n');
  const auto allOff = [](tTrace& t) {
    t.disableComponentName();
    t.disableLineNumber();
    t.disableFileName();
  };
  const tPrefixCase cases[] = {
      {"defaults", [](tTrace&) {}, "comp", "C:\\src\\file.src", "[comp--123--file.src" + std::string(29, '-') + "] "},
      {"all fields off", allOff, "comp", "f", std::string(51, ' ')},
      {"long name cut to the budget", [](tTrace&) {}, name60.c_str(), "f", "[" + name60.substr(0, 48) + "] "},
      {"long name without truncation", [](tTrace& t) { t.disableTruncation(); }, name60.c_str(), "f",
       "[" + name60 + "--123--f] "},
      {"width 0 with truncation", [](tTrace& t) { t.setMinPrefixWidth(0); }, "comp", "f", ""},
      {"width 0 without truncation",
       [](tTrace& t) {
         t.setMinPrefixWidth(0);
         t.disableTruncation();
       },
       "comp", "f", "[comp--123--f] "},
      {"width 1 with truncation", [](tTrace& t) { t.setMinPrefixWidth(1); }, "comp", "f", "] "},
      {"width 1 without fields",
       [](tTrace& t) {
         t.setMinPrefixWidth(1);
         t.disableComponentName();
         t.disableLineNumber();
         t.disableFileName();
       },
       "comp", "f", "  "},
      {"separator at the first position",
       [](tTrace& t) {
         t.setMinPrefixWidth(0);
         t.disableTruncation();
       },
       "c", "/x.src", "[c--123--/x.src] "},
      {"slash and backslash",
       [](tTrace& t) {
         t.setMinPrefixWidth(0);
         t.disableTruncation();
       },
       "c", "a/b\\c.src", "[c--123--c.src] "},
      {"trailing separator",
       [](tTrace& t) {
         t.setMinPrefixWidth(0);
         t.disableTruncation();
       },
       "c", "dir/", "[c--123--] "},
      {"file path",
       [](tTrace& t) {
         t.setMinPrefixWidth(0);
         t.disableTruncation();
         t.enableFilePath();
       },
       "c", "a/b\\c.src", "[c--123--a/b\\c.src] "},
      {"version and verbosity",
       [](tTrace& t) {
         t.setMinPrefixWidth(0);
         t.disableTruncation();
         t.enableComponentVersion();
         t.enableVerbosity();
         t.disableLineNumber();
       },
       "c", "f", "[c--26.3.0f213--f--105] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRecordingTraceDestination fresh;
    tTrace t;
    t.setDestination(fresh);
    c.setup(t);
    t.putPrefix(c.component, tSSVersion(0x1A30C0D5u), 123, c.file, 105, tTrace::kTraceLine).put("x").endl();
    EXPECT_EQ(fresh.text(), c.expected + "x\n");
  }
}

// The prefix reaches the destination in the chunks the append rules give when each separator,
// field, padding and indent is appended by itself: a newline in a name sends the line right after
// that name, and a long prefix goes out in chunks of 255 characters.
TEST_F(TracePrefix, ChunksFollowTheAppendRules) {
  const std::string name600(600, 'n');
  struct tChunkCase {
    const char* name;
    std::string component;
    const char* file;
    unsigned int blockEntries;  // nesting level of the line
    std::vector<std::string> expected;
  };
  const tChunkCase cases[] = {
      {"newline in the component name", "a\nb", "f", 0, {"[a\nb", "--123--f] x\n"}},
      {"newlines in both names", "a\n", "d/\ne", 0, {"[a\n", "--123--\ne", "] x\n"}},
      {"long name",
       name600,
       "f",
       0,
       {"[" + name600.substr(0, 254), name600.substr(254, 255), name600.substr(509) + "--123--f] x\n"}},
      {"deep indent", "c", "f", 150, {"[c--123--f] " + std::string(243, ' '), std::string(57, ' ') + "x\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRecordingTraceDestination fresh;
    tTrace t;
    t.setDestination(fresh);
    t.setMinPrefixWidth(0);
    t.disableTruncation();
    for (unsigned int i = 0; i < c.blockEntries; ++i) {
      t.disable();
      t.putPrefix("c", tSSVersion(), 1, "f", 105, tTrace::kTraceBlockEntry).endl();
      t.enable();
    }
    t.putPrefix(c.component.c_str(), tSSVersion(), 123, c.file, 105, tTrace::kTraceLine).put("x").endl();
    EXPECT_EQ(fresh.writes, c.expected);
  }
}

// Literal names are measured when the program is compiled, other names when the line is written;
// both give the same bytes in the same chunks, whatever the switches.
TEST_F(TracePrefix, LiteralNamesGiveTheLinesOfMeasuredNames) {
  const std::function<void(tTrace&)> setups[] = {
      [](tTrace&) {},
      [](tTrace& t) { t.enableFilePath(); },
      [](tTrace& t) {
        t.setMinPrefixWidth(0);
        t.disableTruncation();
      },
      [](tTrace& t) { t.setMinPrefixWidth(12); },  // the names are cut
      [](tTrace& t) { t.disableComponentName(); },
  };
  // The same names read through volatile pointers, so the compiler cannot know them.
  const char* volatile comp = "comp";
  const char* volatile windowsPath = "C:\\src\\file.src";
  const char* volatile c = "c";
  const char* volatile leadingSlash = "/x.src";
  const char* volatile mixed = "a/b\\c.src";
  const char* volatile folder = "dir/";
  const char* volatile newlineName = "a\nb";
  const char* volatile newlineFile = "d/\ne";
  const char* volatile plain = "file";
  for (std::size_t i = 0; i < sizeof setups / sizeof setups[0]; ++i) {
    SCOPED_TRACE(i);
    const auto writesOf = [&](const std::function<void(tTrace&)>& lines) {
      tRecordingTraceDestination recorded;
      tTrace t;
      t.setDestination(recorded);
      setups[i](t);
      lines(t);
      return recorded.writes;
    };
    const tSSVersion v;
    const auto literal = writesOf([&](tTrace& t) {
      t.putPrefix("comp", v, 123, "C:\\src\\file.src", 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix("c", v, 1, "/x.src", 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix("c", v, 1, "a/b\\c.src", 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix("c", v, 1, "dir/", 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix("a\nb", v, 1, "d/\ne", 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix("c", v, 1, "file", 105, tTrace::kTraceLine).put("x").endl();
    });
    const auto measured = writesOf([&](tTrace& t) {
      t.putPrefix(comp, v, 123, windowsPath, 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix(c, v, 1, leadingSlash, 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix(c, v, 1, mixed, 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix(c, v, 1, folder, 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix(newlineName, v, 1, newlineFile, 105, tTrace::kTraceLine).put("x").endl();
      t.putPrefix(c, v, 1, plain, 105, tTrace::kTraceLine).put("x").endl();
    });
    EXPECT_EQ(literal, measured);
  }
}

// A prefix that fits the rest of the line buffer is written in one go, one that reaches its end
// piece by piece; at every fill level the destination gets the text in chunks of 255 either way.
TEST_F(TracePrefix, PrefixKeepsTheChunksAtEveryFillLevel) {
  const std::string prefix = "[comp--123--file.src--105" + std::string(24, '-') + "] " + std::string(4, ' ');
  for (std::size_t fill = 0; fill < 255; ++fill) {
    SCOPED_TRACE(fill);
    tRecordingTraceDestination recorded;
    tTrace t;
    t.setDestination(recorded);
    t.enableVerbosity();
    t.disable();
    for (int i = 0; i < 2; ++i) t.putPrefix("c", tSSVersion(), 1, "f", 105, tTrace::kTraceBlockEntry).endl();
    t.enable();
    t.put(std::string(fill, '.'));
    t.putPrefix("comp", tSSVersion(), 123, "C:\\src\\file.src", 105, tTrace::kTraceLine);
    // A buffer that the prefix fills is sent at once.
    EXPECT_EQ(recorded.writes.size(), (fill + prefix.size()) / 255);
    t.put("x").endl();

    const std::string text = std::string(fill, '.') + prefix + "x\n";
    std::vector<std::string> expected;
    for (std::size_t at = 0; at < text.size(); at += 255) expected.push_back(text.substr(at, 255));
    // A newline that fills the buffer is followed by the send of the empty rest.
    if (text.size() % 255 == 0) expected.push_back("");
    EXPECT_EQ(recorded.writes, expected);
  }
}

TEST_F(TracePrefix, DefaultLineIs51CharactersBeforeTheText) {
  const std::string text = line("comp", "C:\\src\\file.src");
  EXPECT_EQ(text.size(), 51u + 2u);
}

TEST_F(TracePrefix, ThreadIdIsUpperCaseHex) {
  trace.disableComponentName();
  trace.disableLineNumber();
  trace.disableFileName();
  trace.enableThreadId();
  trace.setMinPrefixWidth(0);
  trace.disableTruncation();
  const std::string text = line("c", "f");
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(0, 3), "[0x");
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
}

TEST_F(TracePrefix, NestingIndentsEntryPlainAndExitLines) {
  trace.setMinPrefixWidth(0);  // only the indent is written
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockEntry), "x\n");
  EXPECT_EQ(trace.getNestingLevel(), 1);
  EXPECT_EQ(line("c", "f", tTrace::kTraceLine), "  x\n");
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockEntry), "  x\n");
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockExit), "  x\n");
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockExit), "x\n");
  EXPECT_EQ(trace.getNestingLevel(), 0);
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockExit), "x\n");
  EXPECT_EQ(trace.getNestingLevel(), 0);
  EXPECT_EQ(line("c", "f", static_cast<tTrace::tTraceType>(7)), "x\n");
  EXPECT_EQ(trace.getNestingLevel(), 0);

  trace.disableIndenting();
  line("c", "f", tTrace::kTraceBlockEntry);
  EXPECT_EQ(line("c", "f", tTrace::kTraceLine), "x\n");
}

TEST_F(TracePrefix, SuppressedLineStillChangesNesting) {
  trace.setMinPrefixWidth(0);
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockEntry, 5), "");
  EXPECT_EQ(trace.getNestingLevel(), 1);
  EXPECT_FALSE(trace.lineIsSuppressed());  // endl clears it
  EXPECT_EQ(line("c", "f", tTrace::kTraceLine, 100), "  x\n");
  EXPECT_EQ(line("c", "f", tTrace::kTraceBlockExit, 99), "");
  EXPECT_EQ(trace.getNestingLevel(), 0);
}

unsigned __int64 gTicks = 0;
unsigned __int64 fakeCounter() { return gTicks; }

TEST_F(TracePrefix, TimeDeltaSubtractsOverheadAndCarriesSuppressedLines) {
  trace.setCounterSource(&fakeCounter);
  trace.disableComponentName();
  trace.disableLineNumber();
  trace.disableFileName();
  trace.enableTimeDelta();
  trace.enableTimeStamp();
  trace.setMinPrefixWidth(0);
  trace.disableTruncation();

  gTicks = 1000;
  trace.endl();
  destination.writes.clear();
  gTicks = 1600;
  EXPECT_EQ(line("c", "f"), "[1600--600] x\n");
  // endl stored 1600. A suppressed line 100 ticks later carries its delta to the next line.
  gTicks = 1700;
  EXPECT_EQ(line("c", "f", tTrace::kTraceLine, 1), "");
  gTicks = 1750;
  EXPECT_EQ(line("c", "f"), "[1750--150] x\n");
  // A disabled trace carries as well; its endl still records the line end (1800).
  trace.disable();
  gTicks = 1800;
  line("c", "f");
  trace.enable();
  gTicks = 1900;
  EXPECT_EQ(line("c", "f"), "[1900--150] x\n");
}

TEST_F(TracePrefix, PrototypeNamesTheSwitchedOnFields) {
  trace.putPrefixPrototype().endl();
  trace.enableFilePath();
  trace.enableComponentVersion();
  trace.enableThreadId();
  trace.enableTimeStamp();
  trace.enableTimeDelta();
  trace.enableVerbosity();
  trace.putPrefixPrototype().endl();
  ASSERT_EQ(destination.writes.size(), 2u);
  EXPECT_EQ(destination.writes[0], "tTrace::putPrefixPrototype=[compname--linenumber--filename]\n");
  EXPECT_EQ(destination.writes[1],
            "tTrace::putPrefixPrototype=[compname--compver--linenumber--filepath--threadid--timestamp--timedelta"
            "--verbosity]\n");
}

TEST_F(TracePrefix, HugeWidthsPadToAtMostTheLongestFormattedText) {
  trace.setMinPrefixWidth(4000000000ul);
  EXPECT_EQ(trace.getMinPrefixWidth(), 4000000000ul);  // stored as given
  const std::string text = line("comp", "f");
  EXPECT_EQ(text, "[comp--123--f" + std::string(tTrace::kMaxTraceLine - 1 - 13, '-') + "] x\n");
  trace.setMinPrefixWidth(1024);
  EXPECT_EQ(line("comp", "f"), text);
}

TEST_F(TracePrefix, NullTextsAreEmpty) {
  trace.setMinPrefixWidth(0);
  trace.disableTruncation();
  EXPECT_EQ(line(nullptr, nullptr), "[--123--] x\n");
}

TEST_F(TracePrefix, CalibrateWithoutTwinKeepsOverheads) {
  // No twin module where the loader looks: the kernel instance exists but answers nothing.
  {
    const tovaluTest::tScopedEnvironment modulePath("MOXU_MODULE_PATH",
                                                    (::testing::TempDir() + "no-twin-here").c_str());
    trace.setCounterSource(&fakeCounter);
    gTicks = 500;
    trace.endl();
    trace.calibrate();
  }
  // Nothing was read back, so neither the overheads nor the line end changed.
  trace.disableComponentName();
  trace.disableLineNumber();
  trace.disableFileName();
  trace.enableTimeDelta();
  trace.setMinPrefixWidth(0);
  trace.disableTruncation();
  destination.writes.clear();
  gTicks = 900;
  EXPECT_EQ(line("c", "f"), "[400] x\n");
}

}  // namespace
