// `tovalu status FILE|-`: shows a status that another process streamed (tStatus2::writeExternal,
// writeStatusToBytes) with its report, and says by its exit code whether the input was one.
#pragma once

#include <CLI/CLI.hpp>

// Exit codes of `tovalu status`.
enum tStatusCommandExit : int {
  kStatusShown = 0,       // the input was one whole status stream; it is shown
  kNotAStatusStream = 1,  // empty, foreign, cut short or followed by other bytes: refused
  kStatusInputError = 2,  // no input named, or it could not be opened or read
};

void addStatusCommand(CLI::App& app, int& exitCode);
