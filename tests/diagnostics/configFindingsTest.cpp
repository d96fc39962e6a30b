// What configuration text asks for that the grammar ignores is said once on the debugger output,
// naming where the text came from, while the configuration itself comes out as the grammar says.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assert/tAssertConfiguration.h"
#include "config/configurationApi.h"
#include "moxuTesting.h"
#include "tChildProcess.h"
#include "trace/tFileTraceDestination.h"
#include "trace/tSerialTraceDestination.h"
#include "trace/tTrace.h"
#include "trace/tTraceFilter.h"
#include "traceTestSupport.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;

namespace {

// A trace or assertion configuration of the test's own: no environment variable, user side.
const nTOVAL100::tConfigurable::tHost kPrivateHost = {nullptr, false};

// Every piece written to the debugger output while step runs.
std::vector<std::string> debugOutputOf(const std::function<void()>& step) {
  // Pieces left from earlier are taken and thrown away before the step, and the step's pieces are
  // taken before capturing ends. Each write stays an element of its own, so callers can compare
  // the exact sequence, including how it was divided.
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutputPieces();
  step();
  std::vector<std::string> pieces = moxuTesting::takeDebugOutputPieces();
  moxuTesting::captureDebugOutput(false);
  return pieces;
}

// For searches that shouldn't depend on where one write to the debugger output ends and the next
// begins.
std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

// A row gives both sides of one text: the complete output it causes, and the state it leaves. Rows
// that don't touch a setting expect its default: verbosity>=100 as the filter, time stamp off and
// prefix width 50.
struct tTraceCase {
  const char* text;
  std::vector<std::string> lines;  // what the debugger output shows, in order
  // What the configuration comes out as: the filter's text and one switch.
  const char* filter;
  unsigned long timeStamp;
  unsigned long prefixWidth;
};

// Each case's tokens are its own, so that no line of one case was said before by another.
const tTraceCase kTraceCases[] = {
    {"--filtr verbosity>=1",
     {"tovalu: tTrace::configure: unknown option \"--filtr\" is ignored\n",
      "tovalu: tTrace::configure: \"verbosity>=1\" is ignored: no option takes it\n"},
     " --filter \"verbosity>=100\"",
     0,
     50},
    {"--destination fil",
     {"tovalu: tTrace::configure: --destination \"fil\": no such destination (mox, file, serial); nothing is "
      "selected\n"},
     " --filter \"verbosity>=100\"",
     0,
     50},
    {"--filter verbosty>=0",
     {"tovalu: tTrace::configure: filter term \"verbosty>=0\" is dropped: \"verbosty\" names no field (compname, "
      "compver, linenumber, filename, threadid, verbosity)\n",
      "tovalu: tTrace::configure: the filter is empty after \"verbosty>=0\": every line passes\n"},
     "",
     0,
     50},
    {"--filter verbosity=>0",
     {"tovalu: tTrace::configure: filter condition \"verbosity=>0\": \"=>\" is not an operator (==, !=, >, <, >=, "
      "<=); it repeats the outcome of the condition before it, and as the first one it is false\n"},
     // Inquire gives the condition back exactly, in the encoded form.
     " --filter --filterhex 00052030",
     0,
     50},
    {"--filter \"compname==net disk\"",
     {"tovalu: tTrace::configure: filter term \"disk\" has no \"&&\" or \"||\" before it, so it replaces the terms "
      "before it\n",
      "tovalu: tTrace::configure: filter term \"disk\" has no operator; the rest of the expression is ignored\n",
      "tovalu: tTrace::configure: the filter is empty after \"compname==net disk\": every line passes\n"},
     "",
     0,
     50},
    {"--verbosity >=abc",
     {"tovalu: tTrace::configure: filter condition \"verbosity>=abc\": \"abc\" is not a number; read as 0\n"},
     " --filter \"verbosity>=100 && verbosity>=0\"",
     0,
     50},
    {"--timestamp yes",
     {"tovalu: tTrace::configure: --timestamp \"yes\": neither \"on\" nor \"off\"; the time stamp field is switched "
      "on and \"yes\" is ignored\n"},
     " --filter \"verbosity>=100\"",
     1,
     50},
    {"--prefixwidth wide",
     {"tovalu: tTrace::configure: --prefixwidth \"wide\": not a number; the minimum prefix width is left "
      "unchanged\n"},
     " --filter \"verbosity>=100\"",
     0,
     50},
    {"--prefixwidth 40px",
     {"tovalu: tTrace::configure: --prefixwidth \"40px\": read as 40, \"px\" is ignored\n"},
     " --filter \"verbosity>=100\"",
     0,
     40},
    // The trace's own message of a destination switch stays as it is, beside the finding.
    {"--destination mox chatty",
     {"tovalu: tTrace::configure: \"chatty\" is ignored: the debugger destination takes no arguments\n",
      "Switching trace destination to MOX print to debugger\n"},
     " --filter \"verbosity>=100\"",
     0,
     50},
};

// A new trace per row starts from the defaults, but what was already said is remembered beyond the
// single trace object. That is why a new row must bring tokens no other row has used; otherwise
// its first run would be silent and fail.
TEST(ConfigFindings, TraceTextSaysWhatItIgnoresOnceAndStillConfiguresAsWritten) {
  for (const tTraceCase& c : kTraceCases) {
    SCOPED_TRACE(c.text);
    tTrace trace(kPrivateHost);
    EXPECT_EQ(debugOutputOf([&] { trace.configure(c.text); }), c.lines);
    // The state is checked beside the messages because a finding doesn't mean that the text had no
    // effect: "--timestamp yes" still switches the field on, and "--prefixwidth 40px" still sets
    // 40, while "wide" leaves 50.
    EXPECT_EQ(traceConfigTest::filterText(trace), c.filter);
    EXPECT_EQ(trace.timeStampIsEnabled(), c.timeStamp);
    EXPECT_EQ(trace.getMinPrefixWidth(), c.prefixWidth);

    // The same text again says nothing new; a destination switch still announces itself.
    const std::vector<std::string> again = debugOutputOf([&] { trace.configure(c.text); });
    // Only pieces that begin with "tovalu:" are refused, since the row with "--destination mox"
    // switches again and prints its switching line a second time.
    for (const std::string& piece : again) EXPECT_EQ(piece.rfind("tovalu:", 0), std::string::npos) << piece;
  }
}

TEST(ConfigFindings, TextThatIsTakenAsWrittenSaysNothing) {
  tTrace trace(kPrivateHost);
  EXPECT_TRUE(debugOutputOf([&] {
                // Collects forms that are easily mistaken for errors: a switch directly followed
                // by another option, a hexadecimal width, short field names, an expression that
                // begins with "||" and so adds to the filter, and a --filter at the end without an
                // expression.
                trace.configure("--on --compname off --linenumber --verbosity >=5 --timestamp on --prefixwidth 0x20 "
                                "--filter \"comp==net && v>=5 || line<100\" --filter \"|| compname==disk\" --filter");
              }).empty());
  // Saved configurations re-apply without a word, the calibration numbers after --calibrate
  // included.
  trace.pushConfiguration();
  // Gives popConfiguration something to undo; isEnabled returning 1 afterwards shows that the
  // saved state really came back.
  trace.configure("--off");
  // Restoring applies the saved text, which names the destination, so the switching line is
  // expected; a finding about any other part of that text would be an additional piece and fail
  // the comparison.
  EXPECT_EQ(debugOutputOf([&] { trace.popConfiguration(); }),
            std::vector<std::string>{"Switching trace destination to MOX print to debugger\n"});
  EXPECT_EQ(trace.isEnabled(), 1u);

  tAssertConfiguration configuration(kPrivateHost);
  // An assertion configuration has no destination to announce, so here even the restore must be
  // completely silent.
  EXPECT_TRUE(debugOutputOf([&] {
                configuration.configure("--category quiet --break off --checks --terminate --exceptions on");
                configuration.pushConfiguration();
                configuration.popConfiguration();
              }).empty());
}

// As in the trace table, the lines are the complete output in order. The two flags tell whether
// the ignored text still reached "default", whose untouched state is terminate off and break on.
struct tAssertCase {
  const char* text;
  std::vector<std::string> lines;
  bool terminate;  // of "default" afterwards
  bool breakOn;    // of "default" afterwards
};

// In the row "--category --break on", --break is used up as the missing name, which leaves "on"
// without an option; break is on there by default and not because of the text. In "--categoryhex
// 6G --break", G is no hexadecimal digit, so no category is current and the --break after it has
// nothing to act on.
const tAssertCase kAssertCases[] = {
    {"--terminate maybe",
     {"tovalu: tAssertConfiguration::configure: --terminate \"maybe\": neither \"on\" nor \"off\"; terminate of "
      "category \"default\" is switched on and \"maybe\" is ignored\n"},
     true,
     true},
    {"--brake off",
     {"tovalu: tAssertConfiguration::configure: unknown option \"--brake\" is ignored\n",
      "tovalu: tAssertConfiguration::configure: \"off\" is ignored: no option takes it\n"},
     false,
     true},
    {"--category --break on",
     {"tovalu: tAssertConfiguration::configure: --category without a name: \"default\" becomes current and "
      "\"--break\" is taken for the name, not read as an option\n",
      "tovalu: tAssertConfiguration::configure: \"on\" is ignored: no option takes it\n"},
     false,
     true},
    {"--categoryhex 6G --break",
     {"tovalu: tAssertConfiguration::configure: --categoryhex \"6G\": not the hexadecimal bytes of a name; no "
      "category is current until the next --category\n",
      "tovalu: tAssertConfiguration::configure: --break is ignored: no category is current (the last category "
      "named could not be entered)\n"},
     false,
     true},
    {"--checks off --category",
     {"tovalu: tAssertConfiguration::configure: --category without a name at the end is ignored\n"},
     false,
     true},
};

TEST(ConfigFindings, AssertionTextSaysWhatItIgnoresOnceAndStillConfiguresAsWritten) {
  for (const tAssertCase& c : kAssertCases) {
    SCOPED_TRACE(c.text);
    tAssertConfiguration configuration(kPrivateHost);
    EXPECT_EQ(debugOutputOf([&] { configuration.configure(c.text); }), c.lines);
    EXPECT_EQ(configuration.terminateOnViolationIsEnabled("default"), c.terminate);
    EXPECT_EQ(configuration.breakOnViolationIsEnabled("default"), c.breakOn);
    // Unlike the trace, nothing is announced again here, so the second run has to be empty, not
    // just free of findings.
    EXPECT_TRUE(debugOutputOf([&] { configuration.configure(c.text); }).empty());
  }
}

// A double quote that is never closed: the option grammars read the rest of the text as one
// token, filter expressions read it as a character; either way it is said, and applied as before.
TEST(ConfigFindings, AQuoteThatIsNeverClosedIsSaidInEveryGrammar) {
  // The test runs in two roles. The first process starts itself again with the variables set and
  // examines the output; the fresh process skips this block and checks the state the variables led
  // to.
  if (!tovaluTest::inFreshProcess()) {
    const tovaluTest::tChildResult child = tovaluTest::runCurrentTestInFreshProcess(
        {"TVL_TRACE_CONFIG=--filter \"verbosity>=0", "TVL_ASSERT_CONFIG=--category \"io --terminate",
         "MOXU_DEBUG_OUTPUT=stderr"});
    // The exit code also carries the checks made inside the child, so a failure further down in
    // the fresh process shows up here.
    ASSERT_EQ(child.exitCode, 0) << child.output;
    for (const char* line : {"tovalu: TVL_TRACE_CONFIG: the quote opened at \"verbosity>=0 is never closed; read to "
                             "the end of the text\n",
                             "tovalu: TVL_ASSERT_CONFIG: the quote opened at \"io --terminate is never closed; read to "
                             "the end of the text\n"}) {
      EXPECT_NE(child.output.find(line), std::string::npos) << line << child.output;
    }
    // Each once, although the library hands the same texts to the kernel twin.
    std::size_t said = 0;
    for (std::size_t at = child.output.find("quote opened"); at != std::string::npos;
         at = child.output.find("quote opened", at + 1)) {
      ++said;
    }
    // Two variables with one open quote each make two messages. A third would mean that one of the
    // texts was reported again when it was passed on.
    EXPECT_EQ(said, 2u) << child.output;
    // The checks after this block hold only in a process that was started with the two variables,
    // so the parent must leave here.
    return;
  }
  // What the environment's texts did, as before.
  EXPECT_EQ(traceConfigTest::filterText(tTrace::getInstance()), " --filter \"verbosity>=0\"");
  // The whole rest of the text became the category's name. The --terminate in it wasn't read as an
  // option, which the next line confirms: "default" keeps its terminate off.
  EXPECT_TRUE(tAssertConfiguration::getInstance().checksAreEnabled("io --terminate"));
  EXPECT_FALSE(tAssertConfiguration::getInstance().terminateOnViolationIsEnabled("default"));

  tTrace trace(kPrivateHost);
  EXPECT_EQ(debugOutputOf([&] { trace.configure("--filter compname==\"net"); }),
            (std::vector<std::string>{"tovalu: tTrace::configure: filter expression \"compname==\"net\": the quote "
                                      "opened at \"net is never closed; expressions have no quotes, so it is read as "
                                      "an ordinary character\n"}));
  // The quote has become part of the compared value, and the filter is given back through
  // --filterhex instead of as quoted text.
  EXPECT_EQ(traceConfigTest::filterText(trace), " --filter --filterhex 00003D3D20226E6574");
  // Balanced quotes, and quotes inside an option token, say nothing.
  tAssertConfiguration configuration(kPrivateHost);
  // In ==a"b the quote stands inside a token rather than at its beginning, so it opens nothing and
  // the token ends at the space as usual.
  EXPECT_TRUE(debugOutputOf([&] {
                trace.configure("--filter \"compname==a\" --compname ==a\"b");
                configuration.configure("--category \"status Warning\" --break off");
              }).empty());
}

TEST(ConfigFindings, TextGivenThroughAHandleNamesItsTarget) {
  // "trace" without a side reaches the user side, as the "user/trace" in the findings below shows.
  // A handle of 0 means that nothing was acquired.
  const unsigned long trace = nTOVAL100::acquireInstance("trace");
  const unsigned long assertion = nTOVAL100::acquireInstance("user/assert");
  ASSERT_NE(trace, 0u);
  ASSERT_NE(assertion, 0u);
  // The handles lead to the process-wide instances, so both configurations are saved before the
  // test changes them and restored further down; other tests in the same process would otherwise
  // inherit "--checks off".
  nTOVAL100::pushConfiguration(trace);
  nTOVAL100::pushConfiguration(assertion);
  traceConfigTest::tArgv argv({"--through-vector", "on"});
  const std::vector<std::string> lines = debugOutputOf([&] {
    nTOVAL100::configure(trace, "--through-handle");
    nTOVAL100::configure(trace, argv.argc(), argv.argv());
    // The valid part, --checks off, takes effect without a message. It also makes the check after
    // the pop meaningful, because checks can be on again only if the saved configuration returned.
    nTOVAL100::configure(assertion, "--checks off --through-handle");
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "tovalu: user/trace: unknown option \"--through-handle\" is ignored\n",
                       "tovalu: user/trace: unknown option \"--through-vector\" is ignored\n",
                       "tovalu: user/trace: \"on\" is ignored: no option takes it\n",
                       "tovalu: user/assert: unknown option \"--through-handle\" is ignored\n",
                   }));
  // The popped configurations come back with nothing but the trace's own switching line.
  const std::string popped = joined(debugOutputOf([&] {
    nTOVAL100::popConfiguration(assertion);
    nTOVAL100::popConfiguration(trace);
  }));
  EXPECT_EQ(popped.find("tovalu:"), std::string::npos) << popped;
  EXPECT_TRUE(tAssertConfiguration::getInstance().checksAreEnabled("default"));
  // The handles are released last, after the pops that still need them.
  nTOVAL100::releaseInstance(trace);
  nTOVAL100::releaseInstance(assertion);
}

TEST(ConfigFindings, AFileThatCannotBeOpenedSaysWhyBesideTheTracesOwnMessages) {
  tTrace trace(kPrivateHost);
  const std::string path = "/no-such-folder-of-tovalu/trace.log";
  const std::vector<std::string> lines =
      debugOutputOf([&] { trace.configure(("--destination file " + path).c_str()); });
  // The order shows the sequence of a failed switch: the trace announces the destination, the
  // attempt to open it gives the reason, and then the trace says that the old destination stays.
  // The reason is built with strerror because its wording depends on the C library.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Switching trace destination to File = " + path + "\n",
                       "tovalu: tTrace::configure: the trace file " + path +
                           " couldn't be opened: " + std::strerror(ENOENT) + "\n",
                       "Trace destination couldn't be opened!\n",
                       "Trace destination remains unchanged.\n",
                   }));
  // A direct switch names itself.
  nTOVAL100::tFileTraceDestination* file = nTOVAL100::tFileTraceDestination::getInstance();
  ASSERT_NE(file, nullptr);
  traceConfigTest::tArgv argv({"/no-such-folder-of-tovalu/direct.log"});
  // Handing the path to the destination doesn't report anything yet; the file is opened, and the
  // failure said, when setDestination makes the switch. The finding then names setDestination
  // instead of configure.
  file->configure(argv.argc(), argv.argv());
  const std::string text = joined(debugOutputOf([&] { trace.setDestination(*file); }));
  EXPECT_NE(text.find("tovalu: tTrace::setDestination: the trace file /no-such-folder-of-tovalu/direct.log couldn't "
                      "be opened: " +
                      std::string(std::strerror(ENOENT)) + "\n"),
            std::string::npos)
      << text;
}

TEST(ConfigFindings, ASerialPortThatCannotBeOpenedSaysSoBesideTheTracesOwnMessages) {
  tTrace trace(kPrivateHost);
  nTOVAL100::tSerialTraceDestination* serial = nTOVAL100::tSerialTraceDestination::getInstance();
  ASSERT_NE(serial, nullptr);
  // The description contains the baud rate the shared serial destination has at the moment, so it
  // is read here instead of being written out.
  const std::string description = serial->getDescription();
  // Refuses the next bus object, which is the one the switch asks for when it opens the port, so
  // this failure doesn't depend on the machine having a serial port.
  moxuTesting::failNextBusObject();
  EXPECT_EQ(debugOutputOf([&] { trace.configure("--destination serial"); }),
            (std::vector<std::string>{
                "Switching trace destination to " + description + "\n",
                "tovalu: tTrace::configure: the serial port couldn't be opened: the platform gave no port access "
                "for bus 0\n",
                "Trace destination couldn't be opened!\n",
                "Trace destination remains unchanged.\n",
            }));
}

TEST(ConfigFindings, TheKernelTwinsOwnInstancesSayNothing) {
  // Their text was said where it was given; the twin's instances only apply it.
  const nTOVAL100::tConfigurable::tHost kernelHost = {nullptr, true};
  tTrace trace(kernelHost);
  tAssertConfiguration configuration(kernelHost);
  EXPECT_TRUE(debugOutputOf([&] {
                trace.configure("--kernel-side-only");
                configuration.configure("--kernel-side-only");
              }).empty());
}

// The environment's text is said once, naming its variable, however often it is applied (and
// although the library forwards it to the kernel twin).
TEST(ConfigFindings, EnvironmentTextNamesItsVariableOnce) {
  // Again two roles: the parent counts what the child printed, and the child applies the same
  // texts several times to provoke repetitions.
  if (!tovaluTest::inFreshProcess()) {
    const tovaluTest::tChildResult child =
        tovaluTest::runCurrentTestInFreshProcess({"TVL_TRACE_CONFIG=--filtr-at-start --destination fil",
                                                  "TVL_ASSERT_CONFIG=--terminate maybe", "MOXU_DEBUG_OUTPUT=stderr"});
    ASSERT_EQ(child.exitCode, 0) << child.output;
    const char* const expected[] = {
        "tovalu: TVL_TRACE_CONFIG: unknown option \"--filtr-at-start\" is ignored\n",
        "tovalu: TVL_TRACE_CONFIG: --destination \"fil\": no such destination (mox, file, serial); nothing is "
        "selected\n",
        "tovalu: TVL_ASSERT_CONFIG: --terminate \"maybe\": neither \"on\" nor \"off\"; terminate of category "
        "\"default\" is switched on and \"maybe\" is ignored\n",
    };
    // Counting every "tovalu: " catches findings nobody expected, and the loop after it checks
    // that each expected line occurs exactly once. The trace text gives two findings, the option
    // and the destination, and the assertion text gives one.
    std::size_t lines = 0;
    for (std::size_t at = child.output.find("tovalu: "); at != std::string::npos;
         at = child.output.find("tovalu: ", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, 3u) << child.output;
    for (const char* line : expected) {
      const std::size_t at = child.output.find(line);
      EXPECT_NE(at, std::string::npos) << line << child.output;
      if (at != std::string::npos) {
        EXPECT_EQ(child.output.find(line, at + 1), std::string::npos) << line;
      }
    }
    return;
  }
  // Applied again, from the variable and through a handle.
  tTrace::getInstance().configure();
  tAssertConfiguration::getInstance().configure();
  const unsigned long handle = nTOVAL100::acquireInstance("trace");
  nTOVAL100::configure(handle);
  nTOVAL100::releaseInstance(handle);
  // "maybe" was ignored, but the option before it was not: terminate is on, just as the finding
  // says.
  EXPECT_TRUE(tAssertConfiguration::getInstance().terminateOnViolationIsEnabled("default"));
}

}  // namespace
