#include "controlCommands.h"

#include <cstdio>
#include <memory>
#include <string>

#include "control/tControlClient.h"
#include "control/tControlFrame.h"
#include "control/tControlService.h"

using nTOVAL100::tControlClient;
using nTOVAL100::tControlFrame;

namespace {

// What every subcommand that talks to one process takes.
struct tRequestOptions {
  unsigned long processId = 0;
  std::string target;
  std::string text;
  unsigned int timeoutMs = 5000;
};

}  // namespace

int reportOutcome(tControlClient::tOutcome outcome, unsigned long processId, unsigned int timeoutMs) {
  switch (outcome) {
    case tControlClient::kAnswered:
      return kControlDone;
    case tControlClient::kNoEndpoint:
      std::fprintf(stderr, "tovalu: process %lu has no control endpoint (is it running, with TVL_CONTROL=on?)\n",
                   processId);
      return kControlNoEndpoint;
    case tControlClient::kRefused:
      std::fprintf(stderr, "tovalu: process %lu refused access (only its own user and root may configure it)\n",
                   processId);
      return kControlRefused;
    case tControlClient::kTimeOut:
      std::fprintf(stderr, "tovalu: process %lu did not answer within %u ms\n", processId, timeoutMs);
      return kControlTimeOut;
    default:
      std::fprintf(stderr, "tovalu: the connection to process %lu broke off\n", processId);
      return kControlFailed;
  }
}

namespace {

// Sends the request, prints the outcome and returns the exit code. printText: an answer's text
// goes to standard output.
int run(std::uint32_t operation, const tRequestOptions& options, bool printText) {
  tControlClient::tReply reply;
  const tControlClient::tOutcome outcome =
      tControlClient::request(options.processId, operation, options.target, options.text, options.timeoutMs, reply);
  if (outcome != tControlClient::kAnswered) return reportOutcome(outcome, options.processId, options.timeoutMs);
  if (reply.result < 0) {
    std::fprintf(stderr, "tovalu: process %lu: %s\n", options.processId, tControlFrame::describe(reply.result));
    return kControlFailed;
  }
  if (printText) std::printf("%s\n", reply.text.c_str());
  if (reply.result == tControlFrame::kTextCut) std::fprintf(stderr, "tovalu: %s\n", tControlFrame::describe(reply.result));
  return kControlDone;
}

const CLI::Validator kTarget(
    [](std::string& target) {
      return nTOVAL100::tControlService::isServedTarget(target.data(), target.size())
                 ? std::string()
                 : std::string("the target is one of user/trace, user/assert, kernel/trace, kernel/assert");
    },
    "TARGET", "target");

CLI::App* addRequestCommand(CLI::App& app, const char* name, const char* description,
                            const std::shared_ptr<tRequestOptions>& options) {
  CLI::App* command = app.add_subcommand(name, description);
  command->add_option("PID", options->processId, "process id")->required();
  command->add_option("TARGET", options->target, "user/trace, user/assert, kernel/trace or kernel/assert")
      ->required()
      ->check(kTarget);
  command->add_option("--timeout", options->timeoutMs, "milliseconds to wait for the answer")
      ->capture_default_str();
  return command;
}

}  // namespace

void addControlCommands(CLI::App& app, int& exitCode) {
  CLI::App* list = app.add_subcommand("list", "list the processes of this user that have a control endpoint");
  list->callback([&exitCode]() {
    for (const unsigned long id : tControlClient::list()) {
      tControlClient::tReply reply;
      const tControlClient::tOutcome outcome = tControlClient::request(id, tControlFrame::kIdentify, "", "", 1000, reply);
      std::printf("%lu\t%s\n", id, outcome == tControlClient::kAnswered ? reply.text.c_str() : "?");
    }
    exitCode = kControlDone;
  });

  auto attach = std::make_shared<tRequestOptions>();
  CLI::App* attachCommand =
      addRequestCommand(app, "attach", "apply option text (TEXT..., as in TVL_TRACE_CONFIG or TVL_ASSERT_CONFIG) to a "
                                       "target of a running process", attach);
  // The text begins with "--" itself: everything after TARGET is the text, joined by blanks.
  attachCommand->prefix_command();
  attachCommand->footer(
      "TEXT...: everything after TARGET is the option text, joined by blanks; --timeout goes before PID.\n"
      "Example: tovalu attach 4242 user/trace --filter '\"verbosity>=0\"' --timestamp on");
  attachCommand->callback([attach, attachCommand, &exitCode]() {
    attach->text.clear();
    for (const std::string& piece : attachCommand->remaining()) {
      if (!attach->text.empty()) attach->text += ' ';
      attach->text += piece;
    }
    if (attach->text.empty()) {
      std::fprintf(stderr, "tovalu: attach needs option text after TARGET\n");
      exitCode = kControlFailed;
      return;
    }
    exitCode = run(tControlFrame::kConfigure, *attach, false);
  });

  auto inquire = std::make_shared<tRequestOptions>();
  addRequestCommand(app, "inquire", "print the configuration text of a target of a running process", inquire)
      ->callback([inquire, &exitCode]() { exitCode = run(tControlFrame::kInquire, *inquire, true); });

  auto push = std::make_shared<tRequestOptions>();
  addRequestCommand(app, "push", "save the configuration of a target of a running process", push)
      ->callback([push, &exitCode]() { exitCode = run(tControlFrame::kPush, *push, false); });

  auto pop = std::make_shared<tRequestOptions>();
  addRequestCommand(app, "pop", "restore the last saved configuration of a target of a running process", pop)
      ->callback([pop, &exitCode]() { exitCode = run(tControlFrame::kPop, *pop, false); });
}
