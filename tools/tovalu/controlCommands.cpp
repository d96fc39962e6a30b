/*
 * Registers the subcommands that reach running processes and turns each exchange into output and
 * an exit code. CLI11 fills a shared tRequestOptions while parsing; the subcommand's callback then
 * checks the process id, sends one request through run and stores the result in exitCode. The list
 * subcommand differs: it asks each endpoint it finds to identify itself and ends with kControlDone
 * whatever they answer. Since callbacks run during parsing, after registration has returned,
 * exitCode must outlive the parse.
 */
#include "controlCommands.h"

#include <cstdio>
#include <memory>
#include <string>

#include "control/tControlClient.h"
#include "control/tControlFrame.h"
#include "control/tControlService.h"
#include "optionWords.h"
#include "terminalText.h"
#include "usageError.h"

using nTOVAL100::tControlClient;
using nTOVAL100::tControlFrame;

namespace {

// What every subcommand that talks to one process takes.
struct tRequestOptions {
  // Kept as text so that parseProcessId, not CLI11, decides what counts as a number; the callback
  // sets processId from it.
  std::string processIdText;
  unsigned long processId = 0;
  std::string target;
  std::string text;
  unsigned int timeoutMs = 5000;
};

}  // namespace

// Only text is escaped. The prefix is written as given, so it must hold the command's own words.
void printReceived(std::FILE* stream, const std::string& prefix, const std::string& text) {
  std::string line = prefix;
  appendTerminalText(line, text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);
}

bool parseProcessId(const std::string& text, unsigned long& processId) {
  unsigned long id = 0;
  // 4294967295 has ten digits, so a longer text is refused even when leading zeros make it long,
  // as in 00000000042.
  bool valid = !text.empty() && text.size() <= 10;
  for (const char c : text) {
    // Once a character fails, valid stays false and id stops growing: "42x" leaves id at 42 but is
    // still refused. Signs and blanks fail here too.
    valid = valid && c >= '0' && c <= '9';
    if (valid) id = id * 10 + static_cast<unsigned long>(c - '0');
  }
  if (!valid || id == 0 || id > 0xFFFFFFFFul) {
    printReceived(stderr, "tovalu: the process id must be a positive decimal number, not ", "\"" + text + "\"");
    return false;
  }
  // Set only on success, so a refused text leaves the caller's value as it was.
  processId = id;
  return true;
}

int reportOutcome(tControlClient::tOutcome outcome, unsigned long processId, const tControlClient::tReply& reply) {
  const std::string process = "process " + std::to_string(processId);
  if (outcome == tControlClient::kAnswered) {
    // A positive result is no refusal either: it leaves here as done, and run looks at the result
    // again for kTextCut.
    if (reply.result >= 0) return kControlDone;
    std::string why = tControlFrame::describe(reply.result);
    if (!reply.text.empty()) why += " (" + reply.text + ")";
    printReceived(stderr, "tovalu: " + process + ": ", why);
    return kControlFailed;
  }
  // The client's own account of the problem comes first; the sentences below stand in only when it
  // is empty.
  std::string said = reply.problem;
  if (said.empty())
    said = outcome == tControlClient::kRefused
               ? process + " refused access (only its own user and root may configure it)"
               : process + ": the request failed";
  printReceived(stderr, "tovalu: ", said);
  switch (outcome) {
    case tControlClient::kNoEndpoint: return kControlNoEndpoint;
    case tControlClient::kRefused:
    case tControlClient::kUntrusted: return kControlRefused;
    case tControlClient::kTimeOut: return kControlTimeOut;
    // Shares the usage error code instead of having a control code of its own. Outcomes without a
    // case end as kControlFailed.
    case tControlClient::kTooLarge: return kUsageError;
    default: return kControlFailed;
  }
}

namespace {

// Sends the request, prints the outcome and returns the exit code. printText: an answer's text
// goes to standard output. The notes of a configure, push or pop go to standard output as the
// process would say them; a finding or a failure makes the exit code 1.
int run(std::uint32_t operation, const tRequestOptions& options, bool printText) {
  tControlClient::tReply reply;
  const tControlClient::tOutcome outcome =
      tControlClient::request(options.processId, operation, options.target, options.text, options.timeoutMs, reply);
  // Anything but an accepted answer ends here, so the text and notes of a refused request do not
  // reach standard output.
  const int failed = reportOutcome(outcome, options.processId, reply);
  if (failed != kControlDone) return failed;
  if (printText) printReceived(stdout, "", reply.text);
  // Said on standard error, which keeps standard output to what the process sent; a cut text does
  // not change the exit code.
  if (reply.result == tControlFrame::kTextCut)
    std::fprintf(stderr, "tovalu: %s\n", tControlFrame::describe(reply.result));
  unsigned int notApplied = 0;
  for (const tControlClient::tNote& note : reply.notes) {
    const bool finding = note.kind == tControlFrame::kFinding;
    // Findings and failure messages count against the exit code, other notes are only printed. Two
    // findings and one other note give three lines, notApplied 2 and exit code 1.
    if (finding || note.kind == tControlFrame::kFailureMessage) ++notApplied;
    printReceived(stdout, finding ? "tovalu: " : "", note.text);
  }
  if (notApplied == 0) return kControlDone;
  std::fprintf(stderr, "tovalu: process %lu: not everything asked was done (%u %s above)\n", options.processId,
               notApplied, notApplied == 1 ? "note" : "notes");
  return kControlFailed;
}

// CLI11 takes an empty string as valid and any other as the error text, so a wrong target ends the
// parse before a request is sent.
const CLI::Validator kTarget(
    [](std::string& target) {
      return nTOVAL100::tControlService::isServedTarget(target.data(), target.size())
                 ? std::string()
                 : std::string("the target is one of user/trace, user/assert, kernel/trace, kernel/assert");
    },
    "TARGET", "target");

// CLI11 keeps references to the fields of options and fills them after this function has returned.
// The caller's callback must therefore hold a copy of the shared_ptr, because nothing here keeps
// the object alive.
CLI::App* addRequestCommand(CLI::App& app, const char* name, const char* description, const char* example,
                            const std::shared_ptr<tRequestOptions>& options) {
  CLI::App* command = app.add_subcommand(name, description);
  command->add_option("PID", options->processIdText, "process id")->required();
  command->add_option("TARGET", options->target, "user/trace, user/assert, kernel/trace or kernel/assert")
      ->required()
      ->check(kTarget);
  command->add_option("--timeout", options->timeoutMs, "milliseconds to wait for the answer")->capture_default_str();
  command->footer(std::string(example) + kProcessNeedsEndpoint);
  return command;
}

}  // namespace

// Begins with a line break so that it can follow the last line of a footer directly.
const char* const kProcessNeedsEndpoint =
    "\nThe process must run with TVL_CONTROL=on in its environment (or call nTOVAL100::openControlEndpoint).";

void addControlCommands(CLI::App& app, int& exitCode) {
  CLI::App* list = app.add_subcommand(
      "list", "list the processes with a control endpoint this user may reach (root: every user's), with their "
              "user and program");
  list->footer(std::string("Example: tovalu list\n  4242\talice\tmyprogram") + kProcessNeedsEndpoint);
  list->callback([&exitCode]() {
    std::vector<std::string> problems;
    for (const tControlClient::tListed& endpoint : tControlClient::list(problems)) {
      tControlClient::tReply reply;
      // Endpoints are asked one after another, each for up to 1000 ms, so three silent ones can
      // hold the list for about three seconds. One that does not answer keeps its row, with ? in
      // the last column.
      const tControlClient::tOutcome outcome =
          tControlClient::request(endpoint.processId, tControlFrame::kIdentify, "", "", 1000, reply);
      std::string line = std::to_string(endpoint.processId) + "\t";
      appendTerminalField(line, endpoint.user.empty() ? std::string("?") : endpoint.user);
      line += "\t";
      if (outcome == tControlClient::kAnswered) {
        appendTerminalField(line, reply.text);
      } else {
        line += "?";
      }
      line += "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    for (const std::string& problem : problems) printReceived(stderr, "tovalu: list: ", problem);
    exitCode = kControlDone;
  });

  auto attach = std::make_shared<tRequestOptions>();
  CLI::App* attachCommand = addRequestCommand(
      app, "attach",
      "apply option text (TEXT..., as in TVL_TRACE_CONFIG or TVL_ASSERT_CONFIG) to a target of a running process "
      "and say what it did not apply",
      "TEXT...: one argument is the whole option text; several arguments are one option or value each, as typed.\n"
      "--timeout goes before PID. Exits with 1 when the process said that anything was ignored or failed.\n"
      "Examples:\n"
      "  tovalu attach 4242 user/trace --filter \"verbosity>=0 && compname==mydriver\" --timestamp on\n"
      "  tovalu attach 4242 user/trace --filter '\"verbosity>=0\"'\n"
      "  tovalu attach 4242 user/assert '--category net --checks off'",
      attach);
  // The text begins with "--" itself: everything after TARGET is the text.
  attachCommand->prefix_command();
  attachCommand->callback([attach, attachCommand, &exitCode]() {
    if (!parseProcessId(attach->processIdText, attach->processId)) {
      exitCode = kUsageError;
      return;
    }
    std::string problem;
    // With the words --filter and verbosity>=0 && compname==mydriver, the second is put in double
    // quotes because of its blanks, so the library still reads it as one value.
    if (!joinOptionWords(attachCommand->remaining(), attach->text, problem)) {
      printReceived(stderr, "tovalu: attach: ", problem);
      exitCode = kUsageError;
      return;
    }
    // No words at all and a single empty argument both arrive here as empty text.
    if (attach->text.empty()) {
      std::fprintf(stderr, "tovalu: attach needs option text after TARGET\n");
      exitCode = kUsageError;
      return;
    }
    exitCode = run(tControlFrame::kConfigure, *attach, false);
  });

  const struct {
    const char* name;
    std::uint32_t operation;
    const char* description;
    const char* example;
  } others[] = {
      {"inquire", tControlFrame::kInquire, "print the configuration text of a target of a running process",
       "Example: tovalu inquire 4242 user/trace"},
      {"push", tControlFrame::kPush, "save the configuration of a target of a running process",
       "Example: tovalu push 4242 user/trace   (then attach, and pop to go back)"},
      {"pop", tControlFrame::kPop,
       "restore the last saved configuration of a target of a running process (exits with 1 when none was saved)",
       "Example: tovalu pop 4242 user/trace"},
  };
  for (const auto& other : others) {
    auto options = std::make_shared<tRequestOptions>();
    // Copied because the callback runs when others has already gone out of scope.
    const std::uint32_t operation = other.operation;
    addRequestCommand(app, other.name, other.description, other.example, options)
        ->callback([options, operation, &exitCode]() {
          // A bad id has already been reported by parseProcessId, so only the exit code is left to
          // set. Of these three operations only inquire prints the reply's text.
          exitCode = parseProcessId(options->processIdText, options->processId)
                         ? run(operation, *options, operation == tControlFrame::kInquire)
                         : kUsageError;
        });
  }
}
