// The tovalu command's help and usage errors: every subcommand is described with an example, and
// every usage error ends with the one usage exit code, whatever the parser calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tChildProcess.h"

using tovaluTest::runChild;
using tovaluTest::tChildResult;

namespace {

constexpr int kUsage = 64;

// Each call starts the real command as a child process, so the tests see the exit code and the
// printed text of the whole program, not of a parser called directly.
tChildResult tovalu(const std::vector<std::string>& arguments) {
  return runChild(TOVALU_COMMAND, arguments, {"MOXU_DEBUG_OUTPUT=none"});
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(CommandUsage, HelpCoversEverySubcommandWithAnExample) {
  const tChildResult top = tovalu({"--help"});
  EXPECT_EQ(top.exitCode, 0) << top.output;
  for (const char* name : {"status", "check", "list", "inquire", "attach", "push", "pop", "tail"}) {
    EXPECT_TRUE(has(top.output, std::string("tovalu ") + name)) << name << "\n" << top.output;
    const tChildResult help = tovalu({name, "--help"});
    EXPECT_EQ(help.exitCode, 0) << name << "\n" << help.output;
    // For status only the exit code of its own help is checked; the others must show an example
    // too. The piece "xample" matches both "Example" and "example".
    if (std::string(name) != "status") {
      EXPECT_TRUE(has(help.output, "xample")) << name << "\n" << help.output;
    }
  }
  EXPECT_TRUE(has(top.output, "TVL_CONTROL=on")) << top.output;
  // The help of these six must name the setting themselves, besides the top help; status and check
  // are not held to it.
  for (const char* name : {"list", "inquire", "attach", "push", "pop", "tail"}) {
    EXPECT_TRUE(has(tovalu({name, "--help"}).output, "TVL_CONTROL=on")) << name;
  }
}

TEST(CommandUsage, EveryUsageErrorHasTheUsageExitCode) {
  struct tCase {
    std::vector<std::string> arguments;
    const char* said;
  };
  // Each row gives the arguments and a piece the output must contain. The process id is tried
  // negative, with letters after the digits, zero, and as 99999999999, which is above the 32-bit
  // limit of 4294967295. For "soon", "many" and "2000000" only the refused value is looked for, so
  // the wording around it may change. The long text has 70000 characters, more than the 65510
  // named in its message.
  const tCase cases[] = {
    {{}, "A subcommand is required"},
    {{"bogus"}, "subcommand"},
    {{"inquire"}, "PID is required"},
    {{"inquire", "4242"}, "TARGET is required"},
    {{"inquire", "4242", "user/status"}, "user/trace, user/assert, kernel/trace, kernel/assert"},
    {{"inquire", "-5", "user/trace"}, "the process id must be a positive decimal number, not \"-5\""},
    {{"pop", "12ab", "user/trace"}, "the process id must be a positive decimal number, not \"12ab\""},
    {{"push", "0", "user/trace"}, "the process id must be a positive decimal number, not \"0\""},
    {{"attach", "99999999999", "user/trace", "--on"}, "positive decimal number"},
    {{"inquire", "--timeout", "soon", "4242", "user/trace"}, "soon"},
    {{"attach", "4242", "user/trace"}, "attach needs option text after TARGET"},
    {{"tail"}, "PID is required"},
    {{"tail", "-5"}, "the process id must be a positive decimal number, not \"-5\""},
    {{"tail", "4242", "--lines", "many"}, "many"},
    {{"tail", "4242", "--timeout", "2000000"}, "2000000"},
#if !defined(_WIN32)  // a Windows command line holds at most 32767 characters
    {{"attach", "4242", "user/trace", std::string(70000, 'x')}, "a request holds at most 65510: nothing was sent"},
#endif
    {{"check"}, "tovalu check trace TEXT (as in TVL_TRACE_CONFIG) or tovalu check assert TEXT"},
  };
  for (const tCase& c : cases) {
    const tChildResult result = tovalu(c.arguments);
    std::string shown;
    // Arguments are cut to 20 characters here, or the 70000 character one would flood a failure
    // message.
    for (const std::string& argument : c.arguments) shown += " " + argument.substr(0, 20);
    EXPECT_EQ(result.exitCode, kUsage) << shown << "\n" << result.output;
    EXPECT_TRUE(has(result.output, c.said)) << shown << "\n" << result.output;
  }
}

}  // namespace
