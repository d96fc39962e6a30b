// The option grammar of the trace: switches, width, filter changes, destinations, odd input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/internal/tConfigFindings.h"
#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "tTempFolder.h"
#include "trace/tFileTraceDestination.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tSerialTraceDestination.h"
#include "traceTestSupport.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;
using traceConfigTest::filterText;
using traceConfigTest::kDefaultFilter;

namespace {

// Feeds option texts to a trace's configure and checks what they leave behind. Most tests run a
// table of texts, each on a trace of its own, and compare a snapshot of the switches and width,
// the filter's text and the selected destination with what the row expects. The file and serial
// destinations and the debugger are obtained through getInstance and outlive a single trace, so
// tests that alter them move the trace off them or restore their settings. The last two tests make
// allocations fail to show what a run leaves when memory runs out.
typedef std::map<std::string, unsigned long> tState;

// Gathers the switches and the width under their option names, so one map comparison also catches
// a switch that changed without being mentioned. The filter and the destination are not in the map
// and need their own checks.
tState stateOf(const tTrace& t) {
  return {{"enabled", t.isEnabled()},
          {"compname", t.componentNameIsEnabled()},
          {"compver", t.componentVersionIsEnabled()},
          {"linenumber", t.lineNumberIsEnabled()},
          {"filename", t.fileNameIsEnabled()},
          {"filepath", t.filePathIsEnabled()},
          {"timestamp", t.timeStampIsEnabled()},
          {"timedelta", t.timeDeltaIsEnabled()},
          {"verbosity", t.verbosityIsEnabled()},
          {"threadid", t.threadIdIsEnabled()},
          {"mutex", t.mutexIsEnabled()},
          {"indent", t.indentingIsEnabled()},
          {"truncation", t.truncationIsEnabled()},
          {"width", t.getMinPrefixWidth()}};
}

class TraceOptions : public ::testing::Test {
 protected:
  // The recorder takes the lines a test causes, including the one a trace writes when its
  // destination is switched.
  void SetUp() override { trace.setDestination(destination); }
  tRecordingTraceDestination destination;
  tTrace trace;
};

TEST_F(TraceOptions, OptionTextsSetSwitchesWidthAndFilter) {
  // Taken from the fixture's trace, which no case configures, so it stays the baseline for the
  // whole table.
  const tState defaults = stateOf(trace);
  // A field option followed by a comparison adds a condition to the filter, and the same option
  // without one removes that field's conditions. So "--linenumber ==5 --linenumber" ends at the
  // default filter again, while a plain "--verbosity" also takes out the default's own
  // verbosity>=100 and leaves no filter text.
  const struct {
    // The width is read from the start of its token, with 0x for hex and leading blanks skipped:
    // 0x20 gives 32 and " 7" gives 7. A token without a number at its start, such as abc or " x7",
    // keeps the old width. A quote left open runs to the end of the text, so "12 still gives 12.
    const char* text;
    tState changes;      // switches and width that differ from the defaults afterwards
    // Switches and conditions are separate results: "--compname off" leaves the linenumber
    // condition in place, and "--filepath ==x" turns the field on without adding any condition.
    // Option names are case-sensitive, so --Verbosity is passed over like --bogus and the default
    // verbosity condition survives.
    const char* filter;  // the filter's text afterwards
  } cases[] = {
      {"--compname off --linenumber", {{"compname", 0}}, kDefaultFilter},
      {"--linenumber ==5 --linenumber", {}, kDefaultFilter},
      {"--linenumber ==5 --compname off", {{"compname", 0}}, " --filter \"verbosity>=100 && linenumber==5\""},
      {"--verbosity >=50", {{"verbosity", 1}}, " --filter \"verbosity>=100 && verbosity>=50\""},
      {"--verbosity", {{"verbosity", 1}}, ""},
      {"--compname !=x", {}, " --filter \"verbosity>=100 && compname!=x\""},
      {"--off --prefixwidth --on", {}, kDefaultFilter},
      {"--prefixwidth 0x20", {{"width", 32}}, kDefaultFilter},
      {"--prefixwidth 0", {{"width", 0}}, kDefaultFilter},
      {"--prefixwidth abc", {}, kDefaultFilter},
      {"--prefixwidth 20 --prefixwidth", {{"width", 20}}, kDefaultFilter},
      {"--prefixwidth \"12", {{"width", 12}}, kDefaultFilter},
      {"--prefixwidth \" 7\"", {{"width", 7}}, kDefaultFilter},
      {"--prefixwidth \" x7\"", {}, kDefaultFilter},
      {"--filter", {}, ""},
      {"--filter \"compname==net\"", {}, " --filter \"compname==net\""},
      {"--filter \"compname==net", {}, " --filter \"compname==net\""},
      {"--filter --timestamp", {{"timestamp", 1}}, ""},
      {"--on --off", {{"enabled", 0}}, kDefaultFilter},
      {"--timestamp yes", {{"timestamp", 1}}, kDefaultFilter},
      {"--timestamp on --timestamp off", {}, kDefaultFilter},
      {"--filepath --timedelta on --threadid off", {{"filepath", 1}, {"timedelta", 1}}, kDefaultFilter},
      {"--threadid ==0x10", {{"threadid", 1}}, " --filter \"verbosity>=100 && threadid==16\""},
      {"--filepath ==x --mutex", {{"filepath", 1}, {"mutex", 1}}, kDefaultFilter},
      {"--indent off --truncation off --compver on --filename off",
       {{"indent", 0}, {"truncation", 0}, {"compver", 1}, {"filename", 0}},
       kDefaultFilter},
      {"stray --filename off more tokens", {{"filename", 0}}, kDefaultFilter},
      {"--bogus on --Verbosity --timestamp", {{"timestamp", 1}}, kDefaultFilter},
      {"--calibrate 1 2 3 --filename off", {{"filename", 0}}, kDefaultFilter},
      {"--mutex on --mutex off", {}, kDefaultFilter},
      {"", {}, kDefaultFilter},
      {" \t\r\n ", {}, kDefaultFilter},
      {"-- - --- on off", {}, kDefaultFilter},
  };
  for (const auto& c : cases) {
    // A fresh trace for each row keeps one text's switches and conditions from leaking into the
    // next.
    tTrace t;
    t.setDestination(destination);
    t.configure(c.text);
    // Only the listed changes are laid over the defaults, so a row with an empty list demands that
    // nothing moved.
    tState expected = defaults;
    for (const auto& change : c.changes) expected[change.first] = change.second;
    EXPECT_EQ(stateOf(t), expected) << c.text;
    EXPECT_EQ(filterText(t), c.filter) << c.text;
    EXPECT_EQ(t.getDestination(), &destination) << c.text;
  }
}

// A count without a vector, a vector with a count of zero or below, and a null text are all
// accepted as nothing to do. The vector holds --off, so reading it despite its count would show in
// the enabled switch.
TEST_F(TraceOptions, NullOrEmptyVectorsChangeNothing) {
  const tState before = stateOf(trace);
  char off[] = "--off";
  char* argv[] = {off};
  trace.configure(1, nullptr);
  trace.configure(0, argv);
  trace.configure(-1, argv);
  trace.configure(static_cast<const char*>(nullptr));
  EXPECT_EQ(stateOf(trace), before);
}

// A missing name selects the debugger just as mox does, whereas an unknown name, or a known one in
// the wrong case, keeps the current destination.
TEST_F(TraceOptions, DestinationNamesSelectTheDebugger) {
  nTOVAL100::iTraceDestination* const debugger = &nTOVAL100::tMOXTraceDestination::getInstance();
  const struct {
    const char* text;
    bool selectsDebugger;
  } cases[] = {{"--destination", true},          {"--destination --on", true}, {"--destination mox", true},
               {"--destination nowhere", false}, {"--destination ctf", false}, {"--destination MOX", false}};
  for (const auto& c : cases) {
    tRecordingTraceDestination current;
    tTrace t;
    t.setDestination(current);
    // Starts switched off so that --on leaves a visible mark: in "--destination --on" the second
    // word must be read as the next option and not as a destination name.
    t.disable();
    t.configure(c.text);
    EXPECT_EQ(t.getDestination(), c.selectsDebugger ? debugger : &current) << c.text;
    EXPECT_EQ(t.isEnabled(), std::string(c.text).find("--on") != std::string::npos ? 1u : 0u) << c.text;
    t.setDestination(*debugger);
  }
}

TEST_F(TraceOptions, FileDestinationTakesItsTokensThenTheTraceSwitches) {
  const tovaluTest::tTempFolder folder("tovalu-options");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.file("t.log");
  trace.disable();
  // The path and append belong to the file destination, and its arguments end at the next option,
  // so --on reaches the trace. The trace was disabled above to make that visible.
  trace.configure(("--destination file " + path + " append --on").c_str());
  nTOVAL100::tFileTraceDestination* file = nTOVAL100::tFileTraceDestination::getInstance();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(trace.getDestination(), file);
  EXPECT_TRUE(trace.isEnabled());
  EXPECT_EQ(file->getCurrentPath(), path);
  // The effect of append: opening keeps what the file already holds.
  EXPECT_FALSE(file->overwritesAtOpen());
  // The switching line went to the old destination, with the file's description.
  ASSERT_FALSE(destination.writes.empty());
  EXPECT_EQ(destination.writes.back(), "Switching trace destination to File = " + path + "\n");

  trace.put("to the file").endl();
  // Switching away writes the closing line to the file and then closes it, so the content can be
  // read back complete below.
  trace.setDestination(destination);
  EXPECT_FALSE(file->isOpen());
  // Binary mode keeps the carriage returns: the file gets \r\n where the recording destination
  // above got a plain \n.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char content[256] = {};
  // One byte less than the zeroed array is read, and the string is built from the count, so no
  // terminator is needed in the file.
  const std::size_t n = std::fread(content, 1, sizeof content - 1, in);
  std::fclose(in);
  EXPECT_EQ(std::string(content, n), "to the file\r\nSwitching trace destination to recording destination\r\n");
  std::remove(path.c_str());
}

TEST_F(TraceOptions, ArgumentsAfterAnUnknownNameGoToTheEarlierSelection) {
  moxuTesting::tBusDouble bus;
  // Installed before the serial destination is used, so that its port writes land in the double.
  moxuTesting::installBusDouble(&bus);
  nTOVAL100::tSerialTraceDestination* serial = nTOVAL100::tSerialTraceDestination::getInstance();
  ASSERT_NE(serial, nullptr);
  // The serial destination is shared by the process, so its rate is set to a known value that
  // differs from the one the text asks for.
  serial->setDivisor("115200");
  // Neither nowhere nor elsewhere is a destination, so serial stays selected and receives the 9600
  // that follows the first unknown name. The divisor becomes 115200 / 9600 = 12.
  trace.configure("--destination serial --destination nowhere 9600 --destination elsewhere");
  EXPECT_EQ(trace.getDestination(), serial);
  EXPECT_EQ(serial->getActiveDivisor(), 12);
  // Exactly one write to this port is expected, so setting 115200 beforehand must not have reached
  // it.
  EXPECT_EQ(bus.writesTo(0x3F8), std::vector<unsigned int>{12});
  // Without an earlier selection the arguments are dropped.
  tTrace other;
  other.configure("--destination nowhere 4800");
  // Had 4800 reached the serial destination, the divisor would now be 115200 / 4800 = 24.
  EXPECT_EQ(serial->getConfiguredDivisor(), 12);
  // The trace leaves the serial destination first, then the shared rate is put back, and the
  // double is removed last because it is a local that ends with this test.
  trace.setDestination(destination);
  serial->setDivisor("115200");
  moxuTesting::installBusDouble(nullptr);
}

// The two halves are split at the first colon and read as decimal or 0x numbers. A half that is
// missing or not a number counts as 0, so "7" gives 7 and 0, ":9" gives 0 and 9, and a third part
// as in "5:6:7" is ignored.
TEST_F(TraceOptions, KernelTokenArgument) {
  const struct {
    const char* text;
    std::uint32_t first, second;
  } cases[] = {{"--mutex-kernel-token 12:34", 12, 34}, {"--mutex-kernel-token 0x10:0x20", 16, 32},
               {"--mutex-kernel-token 7", 7, 0},       {"--mutex-kernel-token 5:6:7", 5, 6},
               {"--mutex-kernel-token :9", 0, 9},      {"--mutex-kernel-token abc", 0, 0}};
  for (const auto& c : cases) {
    tTrace t;
    t.configure(c.text);
    EXPECT_EQ(t.getMutexKernelToken().first, c.first) << c.text;
    EXPECT_EQ(t.getMutexKernelToken().second, c.second) << c.text;
  }
  // Without its token the option changes nothing, and the next option is processed.
  tTrace t;
  t.configure("--mutex-kernel-token 1:2");
  // The token 1:2 set just before would show a reset to zero, and --off must not be taken as the
  // missing argument.
  t.configure("--mutex-kernel-token --off");
  EXPECT_EQ(t.getMutexKernelToken().first, 1u);
  EXPECT_EQ(t.getMutexKernelToken().second, 2u);
  EXPECT_EQ(t.isEnabled(), 0u);
}

TEST_F(TraceOptions, ThousandsOfTokensAndRandomTokenSoup) {
  std::string text;
  // Three tokens a round make 9000 before the last options, whose effect proves that the text was
  // read to its end.
  for (int i = 0; i < 3000; ++i) text += "--timestamp on stray ";
  text += "--off --prefixwidth 7";
  trace.configure(text.c_str());
  EXPECT_EQ(trace.isEnabled(), 0u);
  EXPECT_EQ(trace.timeStampIsEnabled(), 1u);
  EXPECT_EQ(trace.getMinPrefixWidth(), 7u);
  trace.enable();

  // Any mix of the grammar's words leaves a trace whose text is consistent and re-applicable.
  static const char* const kWords[] = {"--on",
                                       "--off",
                                       "--compname",
                                       "--compver",
                                       "--linenumber",
                                       "--filename",
                                       "--threadid",
                                       "--verbosity",
                                       "--filepath",
                                       "--timestamp",
                                       "--timedelta",
                                       "--mutex",
                                       "--indent",
                                       "--truncation",
                                       "--prefixwidth",
                                       "--filter",
                                       "--destination",
                                       "--mutex-kernel-token",
                                       "--unknown",
                                       "on",
                                       "off",
                                       "mox",
                                       "ctf",
                                       "==1",
                                       ">=100",
                                       "<3",
                                       "\"",
                                       "\"a b\"",
                                       "1:2",
                                       "0x30",
                                       "999999999999",
                                       "\"verbosity>=5 || compname==x\"",
                                       "-",
                                       ""};
  // A fixed seed makes the same soups on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string soup;
    const int n = static_cast<int>(random() % 12);
    // A soup has 0 to 11 words. A lone quote among them can swallow the words after it into one
    // token, and the empty word adds just a blank.
    for (int i = 0; i < n; ++i) soup += std::string(kWords[random() % (sizeof kWords / sizeof kWords[0])]) + " ";
    tTrace t;
    t.setDestination(destination);
    t.configure(soup.c_str());
    unsigned int needed = 0;
    // With no buffer, inquire only reports the size it needs. That size includes the terminating
    // null, hence the + 1 in the comparison below.
    t.inquire(nullptr, 0, &needed);
    const std::string first = traceConfigTest::inquireText(t);
    ASSERT_EQ(first.size() + 1, needed) << soup;
    t.disableMutex();
  }
}

}  // namespace

namespace {

// In a fresh process, where the file destination has not been made yet.
TEST(TraceOptionsFreshProcess, DestinationThatCannotBeMadeSelectsNothing) {
  // This style starts the test program anew for the child instead of only forking it, so a file
  // destination made by an earlier test does not exist there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The argument vector is built before the first allocation is set to fail, so the failure falls
  // inside configure. The old destination must stay, yet --on must still take effect on the trace
  // disabled before. The child reports both checks through its exit code.
  EXPECT_EXIT(
      {
        tRecordingTraceDestination current;
        tTrace t;
        t.setDestination(current);
        t.disable();
        traceConfigTest::tArgv args({"--destination", "file", "/tmp/unused.log", "--on"});
        moxuTesting::failNthAllocation(1);
        t.configure(args.argc(), args.argv());
        moxuTesting::resetAllocationFaults();
        const bool unchanged = t.getDestination() == &current && t.isEnabled() != 0;
        // The failure is not remembered: the next selection makes the destination.
        nTOVAL100::tFileTraceDestination* file = nTOVAL100::tFileTraceDestination::getInstance();
        const bool madeLater = file != nullptr && std::string(file->getConfiguredPath()) == "C:/DebugTrace.out";
        std::exit(unchanged && madeLater ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Every finding of the runs on this thread, while listened to.
struct tFindings final : nTOVAL100::iConfigListener {
  // The newline closes each finding, which lets holds match a text only where it runs to the end
  // of a finding.
  void finding(const char*, const char* text) override { all += std::string(text) + "\n"; }
  void effect(const char*, const char*) override {}
  bool holds(const std::string& text) const { return all.find(text + "\n") != std::string::npos; }
  std::string all;
};

// A run whose filter edits cannot all be made applies nothing of its text: neither the filter
// edits that could be made nor its switches, and it says so. Every allocation of the run fails in
// turn; a run that meets no failure applies all of it.
TEST(TraceOptionsAllocation, ARunWhoseFilterEditFailsAppliesNothingAndSaysSo) {
  const nTOVAL100::tConfigurable::tHost host = {nullptr, false};
  // A removal (which takes a list of its own), conditions added after it, an expression that
  // extends the filter, and switches.
  const char* const text =
      "--timestamp on --verbosity --verbosity >=50 --filter \"&& compname!=noise\" --prefixwidth 20 --compver on";
  // A run without failures comes first: it yields the text before and after, and the number of
  // allocations to fail one by one.
  std::string before;
  std::string after;
  unsigned long allocations = 0;
  {
    tTrace t(host);
    t.configure("--filter \"compname==a || compname==b\" --verbosity >=7");
    before = traceConfigTest::inquireText(t);
    // Counted from here, so the allocations of the preparing configure are left out.
    const unsigned long start = moxuTesting::allocationCount();
    t.configure(text);
    allocations = moxuTesting::allocationCount() - start;
    after = traceConfigTest::inquireText(t);
  }
  // If both texts were equal, the checks below could not tell an applied run from one that was
  // not.
  ASSERT_NE(before, after);
  ASSERT_GT(allocations, 3u);
  // Taken after the measuring trace is gone, as the level each round must return to.
  const long live = moxuTesting::liveBlockCount();
  for (unsigned long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    {
      tTrace t(host);
      // The same preparation as in the measuring run, done before the fault is set, so the nth
      // allocation falls within the run under test.
      t.configure("--filter \"compname==a || compname==b\" --verbosity >=7");
      tFindings findings;
      {
        // Heard here each time; the debugger output says each line once a process.
        const nTOVAL100::tConfigFindings::tListen listen(findings);
        moxuTesting::failNthAllocation(n);
        t.configure(text);
        moxuTesting::resetAllocationFaults();
      }
      // Switches and width are part of this text too, so it also shows that --timestamp,
      // --prefixwidth and --compver were held back with the filter edits.
      EXPECT_EQ(traceConfigTest::inquireText(t), before);
      // Which of the two is reported depends on whether memory ran out while the text was split or
      // while the filter was edited.
      EXPECT_TRUE(findings.holds("memory ran out while the filter was edited: nothing of this text is applied") ||
                  findings.holds("the text is not applied: memory ran out while it was split into tokens"))
          << findings.all;
      // The next run is whole again.
      t.configure(text);
      // The same trace now takes the whole text, so the failed run left nothing behind that alters
      // a later one.
      EXPECT_EQ(traceConfigTest::inquireText(t), after);
    }
    // Checked once the trace is destroyed, so a block lost by the failed run or by the repeat
    // shows up in the round that caused it.
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
}

}  // namespace
