// tovalu list / attach / inquire / push / pop: configure a running process through its control
// endpoint.
#pragma once

#include <CLI/CLI.hpp>

// Exit codes of the control subcommands (usage errors: kUsageError).
enum tControlExitCode : int {
  kControlDone = 0,
  kControlFailed = 1,      // the process answered with an error or said that something was not done, or the
                           // connection broke
  kControlNoEndpoint = 2,  // no such process, or it has no control endpoint
  kControlRefused = 3,     // access refused, or the endpoint found is not certainly the process's own
  kControlTimeOut = 4,     // no answer in time
};

// The sentence every control subcommand's help ends with.
extern const char* const kProcessNeedsEndpoint;

void addControlCommands(CLI::App& app, int& exitCode);
