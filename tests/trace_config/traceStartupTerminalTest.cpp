// The serial destination chosen at start-up sends to the port's device (a pseudo-terminal).
#include <gtest/gtest.h>

#include <string>

#include "startupRun.h"
#include "tPseudoTerminal.h"

namespace {

using traceConfigTest::runProbe;
using traceConfigTest::tRun;

TEST(TraceStartup, SerialDestinationSendsToTheTerminal) {
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  const tRun run = runProbe("--destination serial 9600", "over the line");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(" --destination serial 9600 "), std::string::npos) << run.output;
  EXPECT_EQ(terminal.read(15, 500), "over the line\n\r");
}

}  // namespace
