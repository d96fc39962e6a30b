// tovalu list / attach / inquire / push / pop: configure a running process through its control
// endpoint; and what every subcommand that talks to one process shares (tail as well).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "control/tControlClient.h"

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

// The process id of a command line: a decimal number from 1 to 4294967295, nothing else. Says
// why on standard error when text is not one.
bool parseProcessId(const std::string& text, unsigned long& processId);

// Says on standard error why a request got no answer, or why the answer refused it, and returns
// the exit code for it; kControlDone for an answer that did not refuse.
int reportOutcome(nTOVAL100::tControlClient::tOutcome outcome, unsigned long processId,
                  const nTOVAL100::tControlClient::tReply& reply);

// Writes one line of text the command did not make itself (received from a process, or naming
// paths of its environment) to a stream, with everything a terminal would act on escaped.
void printReceived(std::FILE* stream, const std::string& prefix, const std::string& text);
