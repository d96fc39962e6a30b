// tovalu check: option text parsed with the library's own grammar, said back, with an exit code
// that tells whether anything was ignored; the command's process configures nothing for real.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tChildProcess.h"
#include "tTempFolder.h"

namespace {

// One run of the command and what must come of it. The lines are a selection: each must occur
// somewhere in the output, but their order isn't checked and other lines may stand between them.
struct tCheckCase {
  std::vector<std::string> arguments;  // after the program name
  int exitCode;
  std::vector<std::string> lines;  // each a whole line of the output
};

// An added condition joins the filter already there, so --verbosity >=50 comes out behind the
// default verbosity>=100. Grouping runs left to right: with (a || b) && v>=5, a line of component
// a with verbosity 1 is stopped, where C precedence would let it pass. The number in the last line
// counts the "ignored" lines, four in the row with --filtr, and goes together with exit code 1.
const tCheckCase kCases[] = {
    {{"check", "trace", "--verbosity >=50 --timestamp on"},
     0,
     {"trace option text: --verbosity >=50 --timestamp on",
      "  does:    --verbosity \">=50\": the verbosity field on; the condition verbosity>=50 is added to the filter "
      "with \"&&\"",
      "  does:    --timestamp on: the time stamp field on",
      "filter, evaluated left to right: verbosity>=100 && verbosity>=50", "nothing ignored"}},
    // Several arguments are one text, and grouping without precedence is shown.
    {{"check", "trace", "--filter", "\"comp==a || comp==b && v>=5\""},
     0,
     {"  does:    --filter \"comp==a || comp==b && v>=5\": replaces the filter",
      "filter, evaluated left to right: (compname==a || compname==b) && verbosity>=5"}},
    {{"check", "trace", "--filtr x --destination fil --filter \"verbosity=>0\""},
     1,
     {"  ignored: unknown option \"--filtr\" is ignored", "  ignored: \"x\" is ignored: no option takes it",
      "  ignored: --destination \"fil\": no such destination (mox, file, serial); nothing is selected",
      "  ignored: filter condition \"verbosity=>0\": \"=>\" is not an operator (==, !=, >, <, >=, <=); it repeats the "
      "outcome of the condition before it, and as the first one it is false",
      "filter, evaluated left to right: verbosity (no operator) 0 [repeats the outcome before it]",
      "4 findings: the text does not do all it says"}},
    {{"check", "trace", "--filter \"verbosty>=0\""},
     1,
     {"filter, evaluated left to right: empty: every line passes", "2 findings: the text does not do all it says"}},
    {{"check", "assert", "--category mine --break off"},
     0,
     {"  does:    --category mine: creates the category \"mine\"",
      "  does:    --break off: break of category \"mine\" off",
      "  --category mine --terminate off --break off --preconditions on --postconditions on --classinvariants on "
      "--loopinvariants on --checks on --exceptions on",
      "nothing ignored"}},
    {{"check", "assert", "--terminate maybe"},
     1,
     {"  ignored: --terminate \"maybe\": neither \"on\" nor \"off\"; terminate of category \"default\" is switched "
      "on and \"maybe\" is ignored",
      "  --category default --terminate on --break on --preconditions on --postconditions on --classinvariants on "
      "--loopinvariants on --checks on --exceptions on",
      "1 finding: the text does not do all it says"}},
    // A quote that is never closed takes the rest of the text into one token, which is then
    // applied as it comes out.
    {{"check", "trace", "--filter \"verbosity>=0"},
     1,
     {"  ignored: the quote opened at \"verbosity>=0 is never closed; read to the end of the text",
      "filter, evaluated left to right: verbosity>=0", "1 finding: the text does not do all it says"}},
    {{"check", "assert", "--category \"io --terminate"},
     1,
     {"  ignored: the quote opened at \"io --terminate is never closed; read to the end of the text",
      "  does:    --category io --terminate: creates the category \"io --terminate\"",
      "1 finding: the text does not do all it says"}},
};

// Line ends are removed, a last line without one still counts, and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so the two leading spaces and the end of a line matter; a line that merely
// contains the expected text isn't enough.
bool holdsLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

tovaluTest::tChildResult runCommand(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment) {
  return tovaluTest::runChild(TOVALU_COMMAND, arguments, environment);
}

TEST(CheckCommand, SaysWhatTextDoesAndWhatItIgnores) {
  for (const tCheckCase& c : kCases) {
    // The last argument is the option text or its final part, which is enough to tell the rows
    // apart in a failure message.
    SCOPED_TRACE(c.arguments.back());
    // The findings go to the command's output, not to the debugger output.
    const tovaluTest::tChildResult child = runCommand(c.arguments, {"MOXU_DEBUG_OUTPUT=stderr"});
    // The exit code means something only if the child ended by itself, so a child that didn't ends
    // the test here, with the output shown.
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, c.exitCode) << child.output;
    const std::vector<std::string> lines = linesOf(child.output);
    for (const std::string& line : c.lines) EXPECT_TRUE(holdsLine(lines, line)) << line << "\n" << child.output;
    // rfind with position 0 looks at the start of the line alone, so a result of 0 means the line
    // begins with "tovalu: ". That is how the library's own findings begin, and
    // MOXU_DEBUG_OUTPUT=stderr brings them into the captured output where they would be seen.
    for (const std::string& line : lines) EXPECT_NE(line.rfind("tovalu: ", 0), 0u) << line;
  }
}

TEST(CheckCommand, ChangesNothingOutsideItsScratchConfiguration) {
  // A file named for overwriting is neither deleted nor written, and the environment's own
  // configuration is not where the check starts.
  tovaluTest::tTempFolder folder("tovalu-check-");
  const std::string path = folder.file("kept.log");
  {
    // The inner block closes the stream, so the text is in the file before the child starts.
    std::ofstream file(path);
    file << "kept\n";
  }
  // The text asks for things that would have an effect in a configured process: a file to
  // overwrite, the mutex and a calibration. All of it is valid, so the exit code is 0 although
  // none of it may happen.
  const tovaluTest::tChildResult child =
      runCommand({"check", "trace", "--destination file " + path + " overwrite --mutex on --calibrate"},
                 {"TVL_TRACE_CONFIG=--filter compname==fromTheEnvironment", "MOXU_DEBUG_OUTPUT=stderr"});
  EXPECT_EQ(child.exitCode, 0) << child.output;
  const std::vector<std::string> lines = linesOf(child.output);
  EXPECT_TRUE(holdsLine(lines, "  does:    the file destination is handed \"" + path + "\" \"overwrite\""))
      << child.output;
  // The default condition alone shows that the filter from TVL_TRACE_CONFIG wasn't the starting
  // point.
  EXPECT_TRUE(holdsLine(lines, "filter, evaluated left to right: verbosity>=100")) << child.output;
  // A trace announces a change of destination with these words, so their absence shows that no
  // switch took place.
  EXPECT_EQ(child.output.find("Switching trace destination"), std::string::npos) << child.output;
  std::ifstream file(path);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "kept\n");
}

TEST(CheckCommand, UsageMistakesAreRefused) {
  // The three cases are no command, a command without a target, and a target that isn't known.
  // Writing out the vector type lets the braced list be deduced; the exact code is left open as
  // long as it isn't 0.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"check"}, std::vector<std::string>{"check", "status"}}) {
    const tovaluTest::tChildResult child = runCommand(arguments, {});
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_NE(child.exitCode, 0) << child.output;
  }
  // Here --help stands where the option text would be and has to be answered with the usage and
  // exit code 0, not reported as an unknown option.
  const tovaluTest::tChildResult help = runCommand({"check", "trace", "--help"}, {});
  EXPECT_EQ(help.exitCode, 0) << help.output;
  EXPECT_NE(help.output.find("tovalu check trace 'TEXT'"), std::string::npos) << help.output;
}

}  // namespace
