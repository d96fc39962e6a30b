// tovalu list / attach / inquire / push / pop: configure a running process through its control
// endpoint.
#pragma once

#include <CLI/CLI.hpp>

// Exit codes of the control subcommands.
enum tControlExitCode : int {
  kControlDone = 0,
  kControlFailed = 1,      // the process answered with an error, or the connection broke
  kControlNoEndpoint = 2,  // no such process, or it has no control endpoint
  kControlRefused = 3,     // access refused
  kControlTimeOut = 4,     // no answer in time
};

void addControlCommands(CLI::App& app, int& exitCode);
