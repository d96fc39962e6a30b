#include "tailCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/tControlAddress.h"
#include "control/tControlClient.h"
#include "control/tControlFrame.h"
#include "control/tTailStream.h"
#include "controlCommands.h"
#include "terminalText.h"
#include "usageError.h"

using nTOVAL100::tControlClient;
using nTOVAL100::tControlFrame;
using nTOVAL100::tTailStream;

namespace {

struct tTailOptions {
  std::string processIdText;
  unsigned long processId = 0;
  unsigned long lines = 0;   // stop after this many lines (0: no limit)
  unsigned int seconds = 0;  // stop after this many seconds (0: no limit)
};

// What the stream has brought so far: the bytes of a record not complete yet and the line being
// shown, which is printed (escaped) once it is whole, so that a character split between two
// chunks is shown whole.
class tTailPrinter {
 public:
  explicit tTailPrinter(unsigned long lines) : _limit(lines) {}

  // Takes bytes of the stream; false once it ended, the line limit is reached or it is broken.
  bool take(const std::uint8_t* bytes, std::size_t size) {
    _bytes.insert(_bytes.end(), bytes, bytes + size);
    std::size_t at = 0;
    bool more = true;
    while (more) {
      tTailStream::tRecord record;
      std::size_t used = 0;
      const tTailStream::tDecoded decoded = tTailStream::decode(_bytes.data() + at, _bytes.size() - at, record, used);
      if (decoded == tTailStream::kIncomplete) break;
      if (decoded == tTailStream::kMalformed) {
        _broken = true;
        more = false;
        break;
      }
      at += used;
      more = _record(record);
    }
    _bytes.erase(_bytes.begin(), _bytes.begin() + static_cast<std::ptrdiff_t>(at));
    std::fflush(stdout);
    return more;
  }
  // Prints what is left of a line that did not end.
  void flush() {
    if (!_line.empty()) _show("\n");
    std::fflush(stdout);
  }
  // The process closed the tail, or the line limit was reached.
  bool ended() const { return _ended || _limitReached; }
  bool broken() const { return _broken; }

 private:
  // Longest line kept before it is shown anyway.
  static constexpr std::size_t kMaxLine = 64 * 1024;

  bool _record(const tTailStream::tRecord& record) {
    switch (record.kind) {
      case tTailStream::kText:
        for (std::uint32_t i = 0; i < record.value; ++i) {
          _line += record.text[i];
          if (record.text[i] == '\n' || _line.size() >= kMaxLine) {
            _show("");
            if (_limit != 0 && ++_shown >= _limit) {
              _limitReached = true;
              return false;
            }
          }
        }
        return true;
      case tTailStream::kDropped:
        // Said where it happened, on a line of its own.
        if (!_line.empty()) _show("\n");
        std::printf("tovalu: %lu lines dropped\n", static_cast<unsigned long>(record.value));
        return true;
      default: _ended = true; return false;
    }
  }
  void _show(const char* end) {
    std::string text;
    appendTerminalText(text, _line);
    text += end;
    std::fwrite(text.data(), 1, text.size(), stdout);
    _line.clear();
  }

  const unsigned long _limit;
  unsigned long _shown = 0;
  std::vector<std::uint8_t> _bytes;
  std::string _line;
  bool _ended = false;
  bool _limitReached = false;
  bool _broken = false;
};

bool receive(void* context, const std::uint8_t* bytes, std::size_t size) {
  return static_cast<tTailPrinter*>(context)->take(bytes, size);
}

int runTail(const tTailOptions& options) {
  constexpr unsigned int kAnswerMs = 5000;
  tTailPrinter printer(options.lines);
  tControlClient::tReply reply;
  const tControlClient::tOutcome outcome = tControlClient::stream(options.processId, tControlFrame::kTail, kAnswerMs,
                                                                  options.seconds * 1000u, reply, &receive, &printer);
  printer.flush();
  const int failed = reportOutcome(outcome, options.processId, reply);
  if (failed != kControlDone) return failed;
  if (printer.broken()) {
    std::fprintf(stderr, "tovalu: process %lu sent a malformed tail record\n", options.processId);
    return kControlFailed;
  }
  // The stream's own clock says whether its time was up: a clock read here may differ from it by
  // the part of a millisecond that the stream's deadline left out.
  if (!printer.ended() && !reply.streamTimeUp) {
    // A process that ends while its serving thread is busy (on Windows the system stops that
    // thread first) cannot send the end: its last lines may be missing.
    if (nTOVAL100::tControlAddress::processEnds(options.processId, 2000)) {
      std::fprintf(stderr, "tovalu: process %lu ended without closing the tail; its last lines may be missing\n",
                   options.processId);
      return kControlDone;
    }
    std::fprintf(stderr, "tovalu: process %lu closed the tail without ending it\n", options.processId);
    return kControlFailed;
  }
  return kControlDone;
}

}  // namespace

void addTailCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<tTailOptions>();
  CLI::App* tail = app.add_subcommand(
      "tail", "print the lines a running process traces, as they are written, until it ends or you stop it");
  tail->add_option("PID", options->processIdText, "process id")->required();
  tail->add_option("--lines", options->lines, "stop after this many lines (0: no limit)")->capture_default_str();
  tail->add_option("--timeout", options->seconds, "stop after this many seconds (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0u, 1000000u));
  tail->footer("The process's destination and configuration stay as they are; only lines its filter lets\n"
               "through are shown. When this command reads more slowly than the process traces, lines are\n"
               "dropped and \"tovalu: N lines dropped\" says where. --timeout is in seconds here. Exits with 0\n"
               "when the process ends, the lines are shown or the time is over.\n"
               "Examples:\n"
               "  tovalu tail 4242\n"
               "  tovalu tail 4242 --lines 100 --timeout 30" +
               std::string(kProcessNeedsEndpoint));
  tail->callback([options, &exitCode]() {
    exitCode = parseProcessId(options->processIdText, options->processId) ? runTail(*options) : kUsageError;
  });
}
