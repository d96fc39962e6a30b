// tovalu list / attach / inquire / push / pop: configure a running process through its control
// endpoint.
#pragma once

#include <CLI/CLI.hpp>

#include "control/tControlClient.h"

// Exit codes of the control subcommands.
enum tControlExitCode : int {
  kControlDone = 0,
  kControlFailed = 1,      // the process answered with an error, or the connection broke
  kControlNoEndpoint = 2,  // no such process, or it has no control endpoint
  kControlRefused = 3,     // access refused
  kControlTimeOut = 4,     // no answer in time
};

void addControlCommands(CLI::App& app, int& exitCode);

// Says on standard error why a request got no answer and returns the exit code for it
// (kControlDone for an answer).
int reportOutcome(nTOVAL100::tControlClient::tOutcome outcome, unsigned long processId, unsigned int timeoutMs);
