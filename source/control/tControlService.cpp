#include "tControlService.h"

#include <cstdio>
#include <cstring>

#include "../assert/internal/tAssertOptions.h"
#include "../assert/tAssertConfiguration.h"
#include "../config/configurationApi.h"
#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tConfigurationGuard.h"
#include "../support/internal/tDiagnosticOutput.h"
#include "../support/internal/tFindingsCollector.h"
#include "../support/internal/tOptionTokens.h"
#include "../platform/moxMemory.h"
#include "../trace/tTrace.h"
#include "../trace/tTraceOptionParser.h"
#include "../trace/tTraceOptions.h"
#include "tControlAddress.h"
#include "tControlFrame.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kTargets[] = {"user/trace", "user/assert", "kernel/trace", "kernel/assert"};

// Nothing a component configured starts the scratch configurations that read a kernel text: no
// environment variable, no twin.
const tConfigurable::tHost kScratchHost = {nullptr, false};

// Where the answer's text starts inside its frame.
constexpr std::size_t kTextOffset = tControlFrame::kLengthSize + tControlFrame::kAnswerHeader;

std::size_t answerWith(std::int32_t result, const char* text, std::size_t length, std::uint8_t* out) {
  return tControlFrame::encodeAnswer(result, text, length, out, tControlService::kAnswerRoom);
}

// The inquire text is written straight into the answer's text field.
std::size_t inquireInto(unsigned long handle, std::uint8_t* out) {
  char* const text = reinterpret_cast<char*>(out + kTextOffset);
  const unsigned int room = tControlFrame::kMaxAnswerText + 1;  // the terminator's byte is the spare one
  unsigned int needed = 0;
  inquire(handle, text, room, &needed);
  if (needed == 0) return answerWith(tControlFrame::kOk, text, 0, out);
  const std::size_t length = std::strlen(text);
  const std::int32_t result = needed - 1 > length ? tControlFrame::kTextCut : tControlFrame::kOk;
  // encodeAnswer copies the text onto itself: memcpy to the same place is not allowed, so the
  // frame's header is written around the text instead.
  tControlFrame::writeLength(out, static_cast<std::uint32_t>(tControlFrame::kAnswerFixed + length));
  tControlFrame::writeLength(out + 4, tControlFrame::kVersion);
  tControlFrame::writeLength(out + 8, static_cast<std::uint32_t>(result));
  tControlFrame::writeLength(out + 12, static_cast<std::uint32_t>(length));
  tControlFrame::writeLength(out + kTextOffset + length, 0);  // no notes
  return kTextOffset + length + 4;
}

// Hears what a configure, push or pop says and writes it as the answer's notes, in place. The
// process's own debugger output still says each finding (once, as it always does); the answer
// carries every one of them, whatever was said before.
class tAnswerNotes final : public iConfigListener {
 public:
  explicit tAnswerNotes(std::uint8_t* out) : _out(out) {}

  void finding(const char* source, const char* text) override {
    char line[tConfigFindings::kMaxText + 64];
    std::snprintf(line, sizeof line, "%s: %s", source, text);
    tDiagnosticOutput::say(line);
    add(tControlFrame::kFinding, line);
  }
  void effect(const char*, const char*) override {}
  void message(const char*, const char* text, bool failed) override {
    add(failed ? tControlFrame::kFailureMessage : tControlFrame::kMessage, text);
  }

  // The answer frame, with a last finding that counts the notes there was no room for.
  std::size_t answer(std::int32_t result) {
    if (_dropped != 0) {
      char line[96];
      std::snprintf(line, sizeof line, "%lu more notes did not fit into the answer", _dropped);
      const std::size_t size = tControlFrame::writeNote(tControlFrame::kFinding, line, std::strlen(line),
                                                        _out + tControlFrame::kNotesOffset + _length, kRoom - _length);
      if (size != 0) _length += size, ++_count;
    }
    return tControlFrame::encodeNotedAnswer(result, _count, _length, _out);
  }

 private:
  // Room for the notes; the last kReserve bytes are kept for the count of those that did not fit.
  static constexpr std::size_t kRoom = tControlFrame::kMaxPayload - tControlFrame::kAnswerFixed;
  static constexpr std::size_t kReserve = 128;

  void add(std::uint32_t kind, const char* text) {
    const std::size_t size = tControlFrame::writeNote(
        kind, text, std::strlen(text), _out + tControlFrame::kNotesOffset + _length, kRoom - kReserve - _length);
    if (size == 0) {
      ++_dropped;
      return;
    }
    _length += size;
    ++_count;
  }

  std::uint8_t* _out;
  std::size_t _length = 0;
  std::uint32_t _count = 0;
  unsigned long _dropped = 0;
};

// The kernel twin's services say nothing of the text they are given: the same text is read by the
// library's own grammar first, and what it finds is noted for the answer.
class tKernelTextCheck final : public iConfigListener {
 public:
  explicit tKernelTextCheck(tAnswerNotes& notes) : _notes(notes) {}
  void finding(const char* source, const char* text) override { _notes.finding(source, text); }
  void effect(const char*, const char*) override {}

  void check(const char* target, const char* text) {
    if (std::strcmp(target, "kernel/trace") == 0) {
      // Read only, as a fresh trace reads it (its filter is the one the text edits); the records
      // are applied to nothing.
      const tTrace scratch(kScratchHost);
      tFindingsCollector findings(this, target);
      const tOptionTokens tokens(text);
      tConfigurable::reportSplit(text, tokens, findings);
      tTraceOptions options;
      tTraceOptionParser::parse(tokens.count(), tokens.vector(), scratch.getFilter(), findings, options);
    } else {
      tAssertConfiguration scratch(kScratchHost);
      tFindingsCollector findings(this, target);
      tAssertOptions::runText(scratch, text, findings);
    }
  }

 private:
  tAnswerNotes& _notes;
};

}  // namespace

constexpr std::size_t tControlService::kAnswerRoom;

bool tControlService::isServedTarget(const char* target, std::size_t length) {
  for (const char* served : kTargets) {
    if (std::strlen(served) == length && std::memcmp(served, target, length) == 0) return true;
  }
  return false;
}

std::size_t tControlService::fail(std::int32_t result, std::uint8_t* out) { return answerWith(result, "", 0, out); }

std::size_t tControlService::serve(const std::uint8_t* payload, std::size_t length, std::uint8_t* out) {
  tControlFrame::tRequest request;
  const tControlFrame::tResult decoded = tControlFrame::decodeRequest(payload, length, request);
  if (decoded == tControlFrame::kUnsupportedVersion) {
    // Said in the layout the client reads, when it is the earlier one.
    char why[64];
    std::snprintf(why, sizeof why, "protocol version %lu, expected %lu", static_cast<unsigned long>(request.version),
                  static_cast<unsigned long>(tControlFrame::kVersion));
    return tControlFrame::encodeAnswer(decoded, why, std::strlen(why), out, kAnswerRoom, request.version);
  }
  if (decoded != tControlFrame::kOk) return fail(decoded, out);

  if (request.operation == tControlFrame::kIdentify) {
    char name[tControlAddress::kMaxPath];
    tControlAddress::programName(name, sizeof name);
    return answerWith(tControlFrame::kOk, name, std::strlen(name), out);
  }
  if (request.operation < tControlFrame::kConfigure || request.operation > tControlFrame::kPop)
    return fail(tControlFrame::kUnknownOperation, out);
  if (!isServedTarget(request.target, request.targetLength)) return fail(tControlFrame::kUnknownTarget, out);

  // The decoded fields are not terminated: the target is short, the text gets a copy.
  char target[tControlFrame::kMaxTarget + 1];
  std::memcpy(target, request.target, request.targetLength);
  target[request.targetLength] = '\0';
  char* text = nullptr;
  if (request.operation == tControlFrame::kConfigure) {
    text = static_cast<char*>(_memNewUsingCRT(request.textLength + 1, 0, nullptr));
    if (text == nullptr) return fail(tControlFrame::kNoMemory, out);
    std::memcpy(text, request.text, request.textLength);
    text[request.textLength] = '\0';
  }

  // Acquire, act and release as one configuration step, so that no local change runs between.
  const tConfigurationGuard guard;
  const unsigned long handle = acquireInstance(target);
  if (handle == 0) {
    _memDelete(text);
    return fail(tControlFrame::kNoInstance, out);
  }
  std::size_t size = 0;
  if (request.operation == tControlFrame::kInquire) {
    size = inquireInto(handle, out);
  } else {
    tAnswerNotes notes(out);
    if (request.operation == tControlFrame::kConfigure && std::strncmp(target, "kernel/", 7) == 0)
      tKernelTextCheck(notes).check(target, text);
    {
      const tConfigFindings::tListen listen(notes);
      switch (request.operation) {
        case tControlFrame::kConfigure: configure(handle, text); break;
        case tControlFrame::kPush: pushConfiguration(handle); break;
        default: popConfiguration(handle); break;
      }
    }
    size = notes.answer(tControlFrame::kOk);
  }
  releaseInstance(handle);
  _memDelete(text);
  return size;
}

}  // namespace nTOVAL100
