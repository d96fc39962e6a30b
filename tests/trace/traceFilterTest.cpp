// The trace filter: expressions, editing, strictly left-to-right evaluation, the text form and
// allocation failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/internal/tFindingsCollector.h"
#include "support/internal/tTextWriter.h"
#include "moxuTesting.h"
#include "platform/tThreadUtility.h"
#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"
#include "trace/tTraceFilter.h"

using nTOVAL100::tTextWriter;
using nTOVAL100::tTrace;
using nTOVAL100::tTraceFilter;

namespace {

std::string textOf(const tTraceFilter& filter) {
  std::vector<char> buffer(1 << 20);
  tTextWriter writer(buffer.data(), static_cast<unsigned int>(buffer.size()));
  filter.appendText(writer);
  writer.finish(nullptr);
  return buffer.data();
}

// A line's prefix arguments.
struct tLine {
  const char* component;
  std::uint32_t lineNumber;
  const char* file;
  std::uint32_t verbosity;
  bool passes;
};

class TraceFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    liveBefore = moxuTesting::liveBlockCount();
    filter = tTraceFilter::create();
    ASSERT_NE(filter, nullptr);
    // The start-up filter of the trace.
    filter->addCondition(tTraceFilter::kNone, tTraceFilter::kVerbosity, ">=100");
  }
  void TearDown() override {
    moxuTesting::resetAllocationFaults();
    tTraceFilter::destroy(filter);
    EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore) << "the filter leaked";
  }

  bool passes(const tLine& line, tSSVersion version = tSSVersion()) const {
    return filter->passes(line.component, version, line.lineNumber, line.file, line.verbosity);
  }

  long liveBefore = 0;
  tTraceFilter* filter = nullptr;
};

TEST_F(TraceFilter, ExpressionTable) {
  struct tCase {
    const char* expression;
    std::string text;  // the text form afterwards
    std::vector<tLine> lines;
  };
  const std::string defaultText = " --filter \"verbosity>=100\"";
  const std::vector<tCase> cases = {
      {"compname==net && verbosity>=5",
       " --filter \"compname==net && verbosity>=5\"",
       {{"net", 1, "f", 3, false}, {"net", 1, "f", 7, true}, {"disk", 1, "f", 7, false}}},
      {"|| compname==disk",
       " --filter \"verbosity>=100 || compname==disk\"",
       {{"disk", 1, "f", 1, true}, {"net", 1, "f", 1, false}, {"net", 1, "f", 100, true}}},
      {"&& compname==net",
       " --filter \"verbosity>=100 && compname==net\"",
       {{"net", 1, "f", 100, true}, {"net", 1, "f", 99, false}, {"disk", 1, "f", 100, false}}},
      // A term without conjunction replaces what was there.
      {"verbosity>=5 compname==net", " --filter \"compname==net\"", {{"net", 1, "f", 1, true}}},
      {"line<100", " --filter \"linenumber<100\"", {{"c", 99, "f", 1, true}, {"c", 100, "f", 1, false}}},
      {"comp==x", " --filter \"compname==x\"", {{"x", 1, "f", 1, true}, {"xy", 1, "f", 1, false}}},
      {"xyz==1", "", {{"c", 1, "f", 0, true}}},
      {"verbosityx==1 compnames==a", "", {{"c", 1, "f", 0, true}}},
      {"verbosity >= 10", " --filter \"verbosity>=10\"", {{"c", 1, "f", 10, true}, {"c", 1, "f", 9, false}}},
      {"compname==a b", "", {{"c", 1, "f", 0, true}}},
      {"", defaultText, {{"c", 1, "f", 99, false}, {"c", 1, "f", 100, true}}},
      {"   \t ", defaultText, {}},
      // The file name is compared as passed, path included.
      {"filename==file.src",
       " --filter \"filename==file.src\"",
       {{"c", 1, "src/file.src", 1, false}, {"c", 1, "file.src", 1, true}}},
      {"threadid==0x1A2C", " --filter \"threadid==6700\"", {}},
      // No precedence: (a or b) and v>5.
      {"compname==a || compname==b && verbosity>5",
       " --filter \"compname==a || compname==b && verbosity>5\"",
       {{"a", 1, "f", 1, false}, {"b", 9, "f", 9, true}, {"a", 1, "f", 9, true}, {"c", 1, "f", 9, false}}},
      // Values end at "|" and "&".
      {"compname==a||compname==b",
       " --filter \"compname==a || compname==b\"",
       {{"a", 1, "f", 0, true}, {"b", 1, "f", 0, true}, {"ab", 1, "f", 0, false}}},
      {"compname==a&&line==1",
       " --filter \"compname==a && linenumber==1\"",
       {{"a", 1, "f", 0, true}, {"a", 2, "f", 0, false}}},
      // Abbreviations: the first of linenumber, compname, compver, filename, verbosity, threadid.
      {"c==a && compv==0.0.0d0 && f<m && v>1 && t!=0 && l>=2 && comp!=b",
       " --filter \"compname==a && compver==0.0.0d0 && filename<m && verbosity>1 && threadid!=0 && linenumber>=2 && "
       "compname!=b\"",
       {{"a", 2, "f", 2, true}, {"a", 1, "f", 2, false}, {"a", 2, "n", 2, false}}},
      // Operators and number forms.
      {"line!=5", " --filter \"linenumber!=5\"", {{"c", 4, "f", 0, true}, {"c", 5, "f", 0, false}}},
      {"line>5", " --filter \"linenumber>5\"", {{"c", 5, "f", 0, false}, {"c", 6, "f", 0, true}}},
      {"line<=5", " --filter \"linenumber<=5\"", {{"c", 5, "f", 0, true}, {"c", 6, "f", 0, false}}},
      {"line>=2#101", " --filter \"linenumber>=5\"", {{"c", 4, "f", 0, false}, {"c", 5, "f", 0, true}}},
      {"v==4294967295", " --filter \"verbosity==4294967295\"", {{"c", 0, "f", 0xFFFFFFFFu, true}}},
      // A number's digits end with its value, also in a radix whose digits would take in a "|".
      {"v==100#5||compname==x",
       " --filter \"verbosity==5 || compname==x\"",
       {{"c", 0, "f", 5, true}, {"x", 0, "f", 0, true}, {"c", 0, "f", 6, false}}},
      // Texts compare as unsigned bytes, in strcmp order.
      {"compname<b",
       " --filter \"compname<b\"",
       {{"a", 1, "f", 0, true}, {"b", 1, "f", 0, false}, {"\xff", 1, "f", 0, false}, {"B", 1, "f", 0, true}}},
      {"compname>=B", " --filter \"compname>=B\"", {{"a", 1, "f", 0, true}, {"A", 1, "f", 0, false}}},
      // A single "=" is no operator: the value keeps it, and the outcome repeats the one before.
      {"compname=net", " --filter \"compname=net\"", {{"net", 1, "f", 0, false}}},
      {"verbosity>=5 && compname=net",
       " --filter \"verbosity>=5 && compname=net\"",
       {{"x", 1, "f", 7, true}, {"net", 1, "f", 3, false}}},
      {"verbosity>=5 || compname=net", " --filter \"verbosity>=5 || compname=net\"", {{"x", 1, "f", 3, false}}},
      // Missing operator or value ends the parse; a term without conjunction has cleared first.
      {"line==", "", {{"c", 1, "f", 0, true}}},
      {"line", "", {}},
      {"compname==a && line", " --filter \"compname==a\"", {}},
      // Only operators and conjunctions.
      {"==>=<=!", "", {}},
      {"&&||&&", defaultText, {}},
      {"|| && || &&", defaultText, {}},
      // An empty field name is the beginning of every keyword, so it selects linenumber.
      {"== 5", " --filter \"linenumber==5\"", {{"c", 5, "f", 0, true}}},
      // A tab does not end a field name, so the name does not match.
      {"\tverbosity\t>=\t10", "", {}},
  };
  for (const tCase& c : cases) {
    filter->clear();
    filter->addCondition(tTraceFilter::kNone, tTraceFilter::kVerbosity, ">=100");
    filter->applyExpression(c.expression);
    EXPECT_EQ(textOf(*filter), c.text) << '"' << c.expression << '"';
    for (const tLine& line : c.lines) {
      EXPECT_EQ(passes(line), line.passes) << '"' << c.expression << "\" with " << line.component << ", line "
                                           << line.lineNumber << ", " << line.file << ", verbosity " << line.verbosity;
    }
  }
  EXPECT_FALSE(filter->hasFailed());
}

TEST_F(TraceFilter, VersionAndThreadConditions) {
  filter->applyExpression("compver==26.3.0f213");
  EXPECT_TRUE(passes({"c", 1, "f", 0, true}, tSSVersion(26, 3, 0, tSSVersion::kFinal, 213)));
  EXPECT_FALSE(passes({"c", 1, "f", 0, true}, tSSVersion(26, 3, 0, tSSVersion::kBeta, 213)));

  const std::uint32_t self = static_cast<std::uint32_t>(tThreadUtility::getCurrentThreadId());
  filter->applyExpression(("threadid==" + std::to_string(self)).c_str());
  EXPECT_EQ(textOf(*filter), " --filter \"threadid==" + std::to_string(self) + "\"");
  EXPECT_TRUE(passes({"c", 1, "f", 0, true}));
  bool otherPasses = true;
  std::thread other([&] { otherPasses = passes({"c", 1, "f", 0, true}); });
  other.join();
  EXPECT_FALSE(otherPasses);
}

TEST_F(TraceFilter, EditingOperations) {
  // A condition added to an empty list has no conjunction, whatever it was given.
  filter->clear();
  EXPECT_TRUE(filter->isEmpty());
  EXPECT_EQ(textOf(*filter), "");
  EXPECT_TRUE(passes({"c", 1, "f", 0, true}));
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kCompName, "==a");
  filter->addCondition(tTraceFilter::kOr, tTraceFilter::kVerbosity, ">  0x10");
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kCompName, "!= a b");  // values may hold spaces here
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kLineNumber, "7");     // no operator
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kNoField, "==1");
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kFileName, "");
  // Conditions that no expression gives back (a value with a space, no operator) follow as
  // "--filterhex": conjunction, field, then the operator text, a space and the value.
  EXPECT_EQ(textOf(*filter),
            " --filter \"compname==a || verbosity>16\" --filterhex 0100213D20612062 --filterhex 01022037"
            " --filterhex 010320");

  filter->removeField(tTraceFilter::kCompName);
  EXPECT_EQ(textOf(*filter), " --filter \"verbosity>16\" --filterhex 01022037 --filterhex 010320");
  filter->removeField(tTraceFilter::kVerbosity);
  // The first condition has no conjunction; the bare "--filter" empties the list before it.
  EXPECT_EQ(textOf(*filter), " --filter --filterhex 00022037 --filterhex 010320");
  filter->removeField(tTraceFilter::kThreadId);
  EXPECT_EQ(textOf(*filter), " --filter --filterhex 00022037 --filterhex 010320");
  filter->removeField(tTraceFilter::kLineNumber);
  filter->removeField(tTraceFilter::kFileName);
  EXPECT_TRUE(filter->isEmpty());

  struct tName {
    const char* name;
    tTraceFilter::tField field;
  };
  const tName names[] = {{"compname", tTraceFilter::kCompName},
                         {"compver", tTraceFilter::kCompVer},
                         {"linenumber", tTraceFilter::kLineNumber},
                         {"filename", tTraceFilter::kFileName},
                         {"threadid", tTraceFilter::kThreadId},
                         {"verbosity", tTraceFilter::kVerbosity},
                         {"comp", tTraceFilter::kNoField},
                         {"verbosityx", tTraceFilter::kNoField},
                         {"", tTraceFilter::kNoField},
                         {nullptr, tTraceFilter::kNoField}};
  for (const tName& n : names) EXPECT_EQ(tTraceFilter::fieldFromName(n.name), n.field) << (n.name ? n.name : "null");
}

TEST_F(TraceFilter, TextFormFollowsTheInquireConvention) {
  filter->applyExpression("compname==net && verbosity>=5");
  const std::string full = " --filter \"compname==net && verbosity>=5\"";
  for (unsigned int size :
       {0u, 1u, 10u, static_cast<unsigned int>(full.size()), static_cast<unsigned int>(full.size() + 1)}) {
    std::vector<char> buffer(size + 1, '#');
    tTextWriter writer(size > 0 ? buffer.data() : nullptr, size);
    filter->appendText(writer);
    unsigned int needed = 0;
    writer.finish(&needed);
    EXPECT_EQ(needed, full.size() + 1) << size;
    if (size > 0) {
      EXPECT_EQ(std::string(buffer.data()), full.substr(0, size - 1)) << size;
    }
    EXPECT_EQ(buffer[size], '#') << size;
  }
}

TEST_F(TraceFilter, ConditionAllocationFailure) {
  moxuTesting::failNthAllocation(1);
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kCompName, "==net");
  EXPECT_TRUE(filter->hasFailed());
  EXPECT_EQ(textOf(*filter), " --filter \"verbosity>=100\"");
  // The list keeps working with the other conditions, and further conditions are added.
  EXPECT_FALSE(passes({"c", 1, "f", 99, false}));
  filter->addCondition(tTraceFilter::kOr, tTraceFilter::kCompName, "==net");
  EXPECT_EQ(textOf(*filter), " --filter \"verbosity>=100 || compname==net\"");
  EXPECT_TRUE(passes({"net", 1, "f", 1, true}));

  // In an expression: the copy is the first allocation, the conditions follow.
  moxuTesting::failNthAllocation(3);
  filter->applyExpression("compname==a && compname==b && compname==c");
  EXPECT_EQ(textOf(*filter), " --filter \"compname==a && compname==c\"");

  // An expression that cannot be copied is ignored.
  moxuTesting::failNthAllocation(1);
  filter->applyExpression("verbosity>=1");
  EXPECT_EQ(textOf(*filter), " --filter \"compname==a && compname==c\"");

  // Every allocation failing: nothing is added, nothing is lost, nothing leaks (TearDown).
  moxuTesting::failAllocationsAfter(0);
  filter->applyExpression("&& compname==d");
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kLineNumber, "==1");
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(textOf(*filter), " --filter \"compname==a && compname==c\"");
}

// An extension shares the list it was made from and adds behind it: the list it was made from
// reads as before, whatever the extension adds, removes or gives up.
TEST_F(TraceFilter, AnExtensionLeavesItsSourceAsItWas) {
  filter->applyExpression("&& compname!=noise");
  const std::string sourceText = textOf(*filter);
  const auto sourceUnchanged = [&] {
    EXPECT_EQ(textOf(*filter), sourceText);
    EXPECT_TRUE(passes({"net", 1, "f", 100, true}));
    EXPECT_FALSE(passes({"noise", 1, "f", 100, false}));
    EXPECT_FALSE(passes({"net", 1, "f", 99, false}));
  };
  const struct {
    const char* edit;      // applied to the extension
    const char* expected;  // the extension's text afterwards
  } cases[] = {
      {"|| compname==disk", " --filter \"verbosity>=100 && compname!=noise || compname==disk\""},
      {"verbosity>=3", " --filter \"verbosity>=3\""},  // replaces: the extension starts over
      {"", " --filter \"verbosity>=100 && compname!=noise\""},
  };
  for (const auto& c : cases) {
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(c.edit) + (discard ? ", given up" : ", kept"));
      tTraceFilter* const extension = tTraceFilter::extensionOf(*filter);
      ASSERT_NE(extension, nullptr);
      extension->applyExpression(c.edit);
      extension->addCondition(tTraceFilter::kAnd, tTraceFilter::kLineNumber, "<9");
      EXPECT_EQ(textOf(*extension), std::string(c.expected).insert(std::strlen(c.expected) - 1, " && linenumber<9"));
      sourceUnchanged();
      // A removal gives the extension a list of its own.
      extension->removeField(tTraceFilter::kCompName);
      EXPECT_EQ(textOf(*extension).find("compname"), std::string::npos);
      sourceUnchanged();
      if (discard) {
        tTraceFilter::discard(extension);
      } else {
        // Kept as the published list is when the one it extends is retired first.
        tTraceFilter* const again = tTraceFilter::extensionOf(*extension);
        ASSERT_NE(again, nullptr);
        again->addCondition(tTraceFilter::kOr, tTraceFilter::kFileName, "==g");
        tTraceFilter::discard(again);
        EXPECT_EQ(textOf(*extension).find("filename"), std::string::npos);
        tTraceFilter::destroy(extension);
      }
      sourceUnchanged();
    }
  }
  // The source goes first and its extension lives on with the shared conditions.
  tTraceFilter* const extension = tTraceFilter::extensionOf(*filter);
  ASSERT_NE(extension, nullptr);
  extension->addCondition(tTraceFilter::kOr, tTraceFilter::kCompName, "==disk");
  tTraceFilter::destroy(filter);
  filter = extension;
  EXPECT_EQ(textOf(*filter), " --filter \"verbosity>=100 && compname!=noise || compname==disk\"");
  EXPECT_TRUE(passes({"disk", 1, "f", 1, true}));
}

TEST_F(TraceFilter, ThousandsOfTerms) {
  std::string appended;
  std::string expected = " --filter \"verbosity>=100";
  for (int i = 0; i < 5000; ++i) {
    appended += " && compname!=n" + std::to_string(i);
    expected += " && compname!=n" + std::to_string(i);
  }
  filter->applyExpression(appended.c_str());
  EXPECT_EQ(textOf(*filter), expected + "\"");
  EXPECT_TRUE(passes({"x", 1, "f", 100, true}));
  EXPECT_FALSE(passes({"n4999", 1, "f", 100, false}));

  // Without conjunctions every term replaces the filter, so only the last one stays.
  std::string replacing;
  for (int i = 0; i < 5000; ++i) replacing += "line==" + std::to_string(i) + " ";
  filter->applyExpression(replacing.c_str());
  EXPECT_EQ(textOf(*filter), " --filter \"linenumber==4999\"");

  filter->applyExpression(std::string(100000, '=').c_str());
  EXPECT_TRUE(filter->isEmpty());
  filter->applyExpression(std::string(100000, '&').c_str());
  EXPECT_TRUE(filter->isEmpty());
}

// A list that the verbosity alone decides answers from its bounds; those answers must be the
// ones the full walk gives, and any other list must say it is not decided.
TEST_F(TraceFilter, VerbositySummaryAgreesWithTheWalk) {
  struct tCase {
    const char* expression;
    bool decided;
  };
  const tCase cases[] = {
      {"verbosity>=100", true},
      {"v>=5 && v<=10", true},
      {"v==7", true},
      {"v>5 && v<3", true},    // no verbosity passes
      {"v>4294967295", true},  // nothing is greater
      {"v<0", true},           // nothing is less
      {"v<=4294967295 && v>0", true},
      {"v>=5 && v<=10 && v>=8", true},
      {"v!=5", false},
      {"v>=5 || v<2", false},
      {"compname==x && v>=5", false},
      {"v>=5 && linenumber<10", false},
  };
  const std::uint32_t verbosities[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 99, 100, 101, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.expression);
    filter->applyExpression(c.expression);
    EXPECT_EQ(filter->isDecidedByVerbosity(), c.decided);
    if (!filter->isDecidedByVerbosity()) continue;
    for (std::uint32_t v : verbosities) EXPECT_EQ(filter->verbosityPasses(v), passes({"x", 3, "f", v, false})) << v;
  }

  // Edits keep the summary: removing the only non-verbosity term decides the list again, and an
  // empty list passes everything.
  filter->applyExpression("compname==x && v>=5");
  filter->removeField(tTraceFilter::kCompName);
  EXPECT_TRUE(filter->isDecidedByVerbosity());
  EXPECT_FALSE(filter->verbosityPasses(4));
  EXPECT_TRUE(filter->verbosityPasses(5));
  filter->clear();
  EXPECT_TRUE(filter->isDecidedByVerbosity());
  EXPECT_TRUE(filter->verbosityPasses(0));
  filter->applyExpression("v<3");
  tTraceFilter* const copy = tTraceFilter::copyOf(*filter);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isDecidedByVerbosity());
  EXPECT_FALSE(copy->verbosityPasses(3));
  tTraceFilter::destroy(copy);
}

// A rejected line takes the short way when the verbosity decides it; with the mutex, the time
// delta or a block line it takes the full one. Either way it reads the counter twice, writes
// nothing, and leaves the same state for the lines after it.
unsigned __int64 gCounterReads = 0;
unsigned __int64 countingCounter() { return ++gCounterReads * 100; }

TEST(TraceFilterInTrace, RejectedLinesTakeTheSameStepsOnEveryPath) {
  tovaluTest::tRecordingTraceDestination destination;
  tTrace trace;
  trace.setDestination(destination);
  trace.setMinPrefixWidth(0);
  trace.setCounterSource(&countingCounter);
  struct tCase {
    const char* name;
    const char* filter;
    bool mutex;
    bool timeDelta;
    tTrace::tTraceType type;
  };
  const tCase cases[] = {
      {"decided by verbosity", "v>=100", false, false, tTrace::kTraceLine},
      {"other filter", "v>=100 && compname!=y", false, false, tTrace::kTraceLine},
      {"mutex on", "v>=100", true, false, tTrace::kTraceLine},
      {"time delta on", "v>=100", false, true, tTrace::kTraceLine},
      {"block entry", "v>=100", false, false, tTrace::kTraceBlockEntry},
      {"block exit", "v>=100", false, false, tTrace::kTraceBlockExit},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.configure((std::string("--filter ") + c.filter).c_str());
    if (c.mutex) trace.enableMutex();
    if (c.timeDelta) trace.enableTimeDelta();
    gCounterReads = 0;
    trace.putPrefix("c", tSSVersion(), 1, "f", 99, c.type).put("dropped ").put(5).put(1.5).put(true);
    EXPECT_TRUE(trace.lineIsSuppressed());
    EXPECT_FALSE(trace.lineIsWritten());
    trace.endl();
    EXPECT_FALSE(trace.lineIsSuppressed());
    EXPECT_EQ(gCounterReads, 2u);
    EXPECT_EQ(trace.getNestingLevel(), c.type == tTrace::kTraceBlockEntry ? 1 : 0);
    if (c.type == tTrace::kTraceBlockEntry) {
      trace.disable();
      trace.putPrefix("c", tSSVersion(), 1, "f", 99, tTrace::kTraceBlockExit).endl();
      trace.enable();
    }
    trace.disableTimeDelta();
    // The lock was given back: another thread's line goes through.
    std::thread other([&] { trace.putPrefix("c", tSSVersion(), 1, "f", 100, tTrace::kTraceLine).put("next").endl(); });
    other.join();
    if (c.mutex) trace.disableMutex();
  }
  std::string expected;
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) expected += "next\n";
  EXPECT_EQ(destination.text(), expected);
}

TEST(TraceFilterInTrace, TheTraceStartsWithTheDefaultFilterAndSuppressesRejectedLines) {
  tovaluTest::tRecordingTraceDestination destination;
  tTrace trace;
  trace.setDestination(destination);
  ASSERT_NE(trace.getFilter(), nullptr);
  EXPECT_EQ(textOf(*trace.getFilter()), " --filter \"verbosity>=100\"");

  trace.putPrefix("c", tSSVersion(), 1, "f", 99, tTrace::kTraceLine).put("rejected");
  EXPECT_TRUE(trace.lineIsSuppressed());
  trace.endl();
  EXPECT_FALSE(trace.lineIsSuppressed());
  trace.setMinPrefixWidth(0);
  trace.putPrefix("c", tSSVersion(), 1, "f", 100, tTrace::kTraceLine).put("written").endl();
  trace.configure("--filter filename==dir/file.src");
  trace.putPrefix("c", tSSVersion(), 1, "dir/file.src", 0, tTrace::kTraceLine).put("by file").endl();
  trace.putPrefix("c", tSSVersion(), 1, "file.src", 0, tTrace::kTraceLine).put("other file").endl();
  EXPECT_EQ(destination.text(), "written\nby file\n");
}

TEST(TraceFilterInTrace, WithoutAFilterEveryLinePasses) {
  tovaluTest::tRecordingTraceDestination destination;
  const long live = moxuTesting::liveBlockCount();
  {
    // The list is the trace's first allocation; then its default condition.
    moxuTesting::failNthAllocation(1);
    tTrace trace;
    moxuTesting::resetAllocationFaults();
    trace.setDestination(destination);
    trace.setMinPrefixWidth(0);
    EXPECT_EQ(trace.getFilter(), nullptr);
    trace.putPrefix("c", tSSVersion(), 1, "f", 0, tTrace::kTraceLine).put("a").endl();
  }
  {
    moxuTesting::failNthAllocation(2);
    tTrace trace;
    moxuTesting::resetAllocationFaults();
    trace.setDestination(destination);
    trace.setMinPrefixWidth(0);
    ASSERT_NE(trace.getFilter(), nullptr);
    EXPECT_TRUE(trace.getFilter()->hasFailed());
    EXPECT_TRUE(trace.getFilter()->isEmpty());
    trace.putPrefix("c", tSSVersion(), 1, "f", 0, tTrace::kTraceLine).put("b").endl();
  }
  EXPECT_EQ(destination.text(), "a\nb\n");
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

// Hears the findings of one run.
struct tHeardFindings : nTOVAL100::iConfigListener {
  void finding(const char* source, const char* text) override { heard.push_back(std::string(source) + ": " + text); }
  void effect(const char*, const char*) override {}
  std::vector<std::string> heard;
};

TEST_F(TraceFilter, FindingsGoToTheCollectorTheParserIsHanded) {
  using nTOVAL100::tFindingsCollector;
  tHeardFindings handed;
  tHeardFindings gathering;
  tFindingsCollector findings(&handed, "filter run");
  tFindingsCollector other(&gathering, "other run");
  // A collector gathering the thread's findings does not take those of a parser handed its own.
  const tFindingsCollector::tGather gather(other);
  filter->applyExpression("verbosty>=0", findings);
  filter->addCondition(tTraceFilter::kAnd, tTraceFilter::kLineNumber, ">12x", findings);
  filter->addEncodedCondition("0105", findings);  // the field's condition "" has no operator
  EXPECT_EQ(handed.heard,
            (std::vector<std::string>{
                "filter run: filter term \"verbosty>=0\" is dropped: \"verbosty\" names no field (compname, compver, "
                "linenumber, filename, threadid, verbosity)",
                "filter run: the filter is empty after \"verbosty>=0\": every line passes",
                "filter run: filter condition \"linenumber>12x\": \"12x\" is not a number; read as 12",
                "filter run: filter condition \"verbosity\": no operator (==, !=, >, <, >=, <=); it repeats the "
                "outcome of the condition before it"}));
  EXPECT_EQ(findings.count(), 4u);
  EXPECT_TRUE(gathering.heard.empty());
  // Handed none, the filter reports to the thread's collector.
  filter->applyExpression("verbosty>=0");
  EXPECT_EQ(gathering.heard.size(), 2u);
}

}  // namespace
