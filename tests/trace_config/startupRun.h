// Runs the start-up probe in a fresh process, for the start-up tests.
#pragma once

#include <string>

#include "tChildProcess.h"

namespace traceConfigTest {

struct tRun {
  std::string output;
  int exitCode;
};

// Runs the probe with TVL_TRACE_CONFIG set to config (null: unset) and the given line argument.
// Its debugger output is off, so the output is the configuration text it prints.
inline tRun runProbe(const char* config, const std::string& line = std::string()) {
  std::vector<std::string> arguments;
  if (!line.empty()) arguments.push_back(line);
  const std::string variable = config != nullptr ? std::string("TVL_TRACE_CONFIG=") + config : "TVL_TRACE_CONFIG";
  const tovaluTest::tChildResult child =
      tovaluTest::runChild(TOVALU_STARTUP_PROBE, arguments, {variable, "MOXU_DEBUG_OUTPUT=none"});
  return tRun{child.output, child.exited ? child.exitCode : -1};
}

}  // namespace traceConfigTest
