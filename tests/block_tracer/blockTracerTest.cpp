// Block entry and exit lines: name, object, status read at each line, nesting, the scoped macros.
#define TVL_COMPONENT_NAME "blocks"
// The macro tests find this in their prefixes as 2.1.0f17; the tests that construct a tracer
// directly pass a version of their own.
#define TVL_COMPONENT_VERSION tSSVersion(2, 1, 0, tSSVersion::kFinal, 17)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tRecordingTraceDestination.h"
#include "status/tStatus2.h"
#include "trace/tovaluTrace.h"

using nTOVAL100::tBlockTracer;
using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

char kComponent[] = "comp";
// The directory is there to be dropped: the prefix shows only file.cpp.
char kFile[] = "src/file.cpp";

// Gives each test a trace of its own, so that switches and nesting level start afresh and nothing
// has to be restored. The macro tests further down cannot use it, as they write to the
// process-wide trace.
class BlockTracer : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.setDestination(destination);
    // No prefix fields: the lines hold the indentation and the block tracer's text only.
    trace.configure("--prefixwidth 0 --truncation on");
    destination.writes.clear();
  }
  // Declared before the trace, so it is destroyed after it and the trace never refers to a dead
  // destination.
  tRecordingTraceDestination destination;
  tTrace trace;
};

TEST_F(BlockTracer, EntryAndExitLines) {
  char name[] = "blk";
  // An invented address that is only printed, never followed; being fixed, it makes the this= text
  // exact.
  void* const object = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234ABCDu));
  // Each part of the line appears only if it was given: no name, no object or no status leaves its
  // text out. The status moves from the end of the entry line to the front of the exit line.
  const struct {
    char* name;
    void* object;
    bool withStatus;
    long onEntry, onExit;
    const char* entry;
    const char* exit;
  } cases[] = {
      {name, nullptr, false, 0, 0, "blk; {\n", "} blk\n"},
      {name, nullptr, true, 0, -50352, "blk; tStatus=0 {\n", "} tStatus=-50352; blk\n"},
      {nullptr, nullptr, true, 5, 88800, "tStatus=5 {\n", "} tStatus=88800; \n"},
      {nullptr, nullptr, false, 0, 0, "{\n", "} \n"},
      {name, object, true, -1, -1, "blk; this=0x1234ABCD; tStatus=-1 {\n", "} tStatus=-1; blk\n"},
  };
  for (const auto& c : cases) {
    destination.writes.clear();
    long status = c.onEntry;
    {
      // The tracer gets the address of the status, not its value. With 0 at construction and
      // -50352 set before the scope ends, the two lines show different values.
      tBlockTracer block(kComponent, tSSVersion(), 12, kFile, 100, c.name, c.object,
                         c.withStatus ? &status : static_cast<long*>(nullptr), trace);
      status = c.onExit;
    }
    // Comparing the whole list also proves that a block writes exactly two lines.
    EXPECT_EQ(destination.writes, (std::vector<std::string>{c.entry, c.exit})) << c.entry;
    EXPECT_EQ(trace.getNestingLevel(), 0);
  }
}

TEST_F(BlockTracer, NestedBlocksIndentTwoBlanksMore) {
  char outer[] = "outer";
  char inner[] = "inner";
  {
    // The cast selects the status form that takes a long*; a tStatus2* is accepted as well, and a
    // bare nullptr would not say which is meant.
    tBlockTracer a(kComponent, tSSVersion(), 1, kFile, 100, outer, nullptr, static_cast<long*>(nullptr), trace);
    EXPECT_EQ(trace.getNestingLevel(), 1);
    {
      tBlockTracer b(kComponent, tSSVersion(), 2, kFile, 100, inner, nullptr, static_cast<long*>(nullptr), trace);
      EXPECT_EQ(trace.getNestingLevel(), 2);
      trace.putPrefix(kComponent, tSSVersion(), 3, kFile, 100, tTrace::kTraceLine).put("body").endl();
    }
  }
  // A line is indented by two blanks per open block: inner stands at level 1, body at level 2. The
  // exit line must fall back to the indentation of its entry line, so the level drops before it is
  // written.
  const std::vector<std::string> expected = {"outer; {\n", "  inner; {\n", "    body\n", "  } inner\n", "} outer\n"};
  EXPECT_EQ(destination.writes, expected);
  EXPECT_EQ(trace.getNestingLevel(), 0);
  // The tracer class offers a level of its own besides the trace's, and both must return to zero.
  EXPECT_EQ(tBlockTracer::getNestingLevel(), 0u);
}

TEST_F(BlockTracer, PrefixFieldsComeFromTheConstructorArguments) {
  trace.configure("--prefixwidth 0 --truncation off --compver on");
  char name[] = "blk";
  {
    tBlockTracer block(kComponent, tSSVersion(3, 2, 1, tSSVersion::kBeta, 9), 77, kFile, 100, name, nullptr,
                       static_cast<long*>(nullptr), trace);
  }
  const std::vector<std::string> expected = {"[comp--3.2.1b9--77--file.cpp] blk; {\n",
                                             "[comp--3.2.1b9--77--file.cpp] } blk\n"};
  EXPECT_EQ(destination.writes, expected);
}

TEST_F(BlockTracer, DisabledTraceWritesNothingButKeepsNesting) {
  trace.disable();
  char name[] = "quiet";
  {
    tBlockTracer block(kComponent, tSSVersion(), 1, kFile, 100, name, nullptr, static_cast<long*>(nullptr), trace);
    // The level counts open blocks whether or not anything is written, so entry and exit stay
    // balanced.
    EXPECT_EQ(trace.getNestingLevel(), 1);
  }
  EXPECT_EQ(trace.getNestingLevel(), 0);
  EXPECT_TRUE(destination.writes.empty());
}

TEST_F(BlockTracer, StatusValueCodeIsReadAtEachLine) {
  char name[] = "blk";
  nTOVAL100::tStatus2 status;
  {
    tBlockTracer block(kComponent, tSSVersion(), 1, kFile, 100, name, nullptr, &status, trace);
    // Set after the entry line was written, so only the exit line may show it.
    status.setCode(-50352, "tovalu", "test", 1);
  }
  const std::vector<std::string> expected = {"blk; tStatus2 code=0 {\n", "} tStatus2 code=-50352; blk\n"};
  EXPECT_EQ(destination.writes, expected);
}

struct tWorker {
  long run(long* status) const {
    // Supplies the object's address on top of name and status, which is why the entry line holds
    // this=. The exit line reads the status after the body has set it to -7.
    TVL_TRACE_METHOD(100, "run", status);
    *status = -7;
    return 0;
  }
};

TEST(BlockTracerMacros, OneLinePerBlockOnTheProcessTrace) {
  tTrace& trace = tTrace::getInstance();
  tRecordingTraceDestination destination;
  // This is the trace of the whole process: configuration and destination are both saved here and
  // put back at the end.
  trace.pushConfiguration();
  nTOVAL100::iTraceDestination* const previous = trace.setDestination(destination);
  trace.configure("--prefixwidth 0 --truncation off --compver on --filename off");
  destination.writes.clear();

  unsigned int line = 0;
  {
    // clang-format off
    TVL_TRACE_BLOCK(100, "scoped"); line = __LINE__;
    // clang-format on
    long status = 3;
    {
      TVL_TRACE_BLOCK_STATUS(100, "inner", &status);
      status = 4;
    }
    tWorker worker;
    worker.run(&status);
  }
  // Three blocks with two lines each; the checks below index into the list, so a shorter one has
  // to stop the test.
  ASSERT_EQ(destination.writes.size(), 6u);
  const std::string at = "[blocks--2.1.0f17--" + std::to_string(line) + "] ";
  EXPECT_EQ(destination.writes[0], at + "scoped; {\n");
  // The line number of this block is not captured, so the comparison starts at the bracket that
  // closes the prefix.
  EXPECT_EQ(destination.writes[1].substr(destination.writes[1].find(']')), "]   inner; tStatus=3 {\n");
  EXPECT_EQ(destination.writes[2].substr(destination.writes[2].find(']')), "]   } tStatus=4; inner\n");
  // The object's address changes from run to run, so only the text around it is searched for.
  EXPECT_NE(destination.writes[3].find("run; this=0x"), std::string::npos) << destination.writes[3];
  EXPECT_NE(destination.writes[3].find("; tStatus=4 {\n"), std::string::npos) << destination.writes[3];
  EXPECT_NE(destination.writes[4].find("} tStatus=-7; run\n"), std::string::npos) << destination.writes[4];
  EXPECT_EQ(destination.writes[5], at + "} scoped\n");

  // The local destination is about to be destroyed, so the process trace must let go of it first.
  trace.setDestination(*previous);
  trace.popConfiguration();
}

TEST(TraceMacro, PrefixedLineWithTheComponentsNameAndTheCallersLocation) {
  tTrace& trace = tTrace::getInstance();
  tRecordingTraceDestination destination;
  trace.pushConfiguration();
  nTOVAL100::iTraceDestination* const previous = trace.setDestination(destination);
  trace.configure("--prefixwidth 0 --truncation off --compver on");
  destination.writes.clear();

  TVL_TRACE(100).put("ready").endl();
  // Counts back to the macro, so the two lines must stay next to each other.
  const unsigned int line = __LINE__ - 1;
  // One below the level that passes, so the list must still hold a single line.
  TVL_TRACE(99).put("filtered out").endl();
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_EQ(destination.writes[0], "[blocks--2.1.0f17--" + std::to_string(line) + "--blockTracerTest.cpp] ready\n");

  trace.setDestination(*previous);
  trace.popConfiguration();
}

}  // namespace
