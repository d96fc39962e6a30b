#include "tConfigFindings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tDiagnosticOutput.h"

namespace nTOVAL100 {

namespace {

struct tThreadState {
  const char* source = nullptr;
  iConfigListener* listener = nullptr;
  unsigned int silenced = 0;
  unsigned long count = 0;
};

tThreadState& state() {
  static thread_local tThreadState threadState;
  return threadState;
}

const char* sourceName() {
  const char* const source = state().source;
  return source != nullptr ? source : "configuration";
}

}  // namespace

iConfigListener::~iConfigListener() = default;

void iConfigListener::message(const char*, const char*, bool) {}

tConfigFindings::tSource::tSource(const char* name, bool keepOuter) : _previous(state().source) {
  if (!keepOuter || _previous == nullptr) state().source = name;
}

tConfigFindings::tSource::~tSource() { state().source = _previous; }

tConfigFindings::tListen::tListen(iConfigListener& listener) : _previous(state().listener) {
  state().listener = &listener;
}

tConfigFindings::tListen::~tListen() { state().listener = _previous; }

tConfigFindings::tSilence::tSilence(bool on) : _on(on) {
  if (_on) ++state().silenced;
}
tConfigFindings::tSilence::~tSilence() {
  if (_on) --state().silenced;
}

void tConfigFindings::finding(const char* format, ...) {
  tThreadState& s = state();
  ++s.count;
  if (s.silenced != 0) return;
  char text[kMaxText];
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (s.listener != nullptr) {
    s.listener->finding(sourceName(), text);
    return;
  }
  char line[kMaxText + 64];
  std::snprintf(line, sizeof line, "%s: %s", sourceName(), text);
  tDiagnosticOutput::say(line);
}

namespace {

// Hands an effect or a message to this thread's listener, when there is one to hear it.
void tellListener(bool isMessage, bool failed, const char* format, std::va_list arguments) TOVALU_FINDING_FORMAT(3, 0);
void tellListener(bool isMessage, bool failed, const char* format, std::va_list arguments) {
  tThreadState& s = state();
  if (s.silenced != 0 || s.listener == nullptr) return;
  char text[tConfigFindings::kMaxText];
  std::vsnprintf(text, sizeof text, format, arguments);
  if (isMessage) {
    s.listener->message(sourceName(), text, failed);
  } else {
    s.listener->effect(sourceName(), text);
  }
}

}  // namespace

void tConfigFindings::effect(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  tellListener(false, false, format, arguments);
  va_end(arguments);
}

void tConfigFindings::message(bool failed, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  tellListener(true, failed, format, arguments);
  va_end(arguments);
}

bool tConfigFindings::effectsWanted() { return state().silenced == 0 && state().listener != nullptr; }

bool tConfigFindings::isDryRun() { return state().listener != nullptr && state().listener->isDryRun(); }

unsigned long tConfigFindings::count() { return state().count; }

tConfigFindings::tQuoted::tQuoted(const char* token)
    : tQuoted(token != nullptr ? token : "", token != nullptr ? static_cast<unsigned int>(std::strlen(token)) : 0u) {}

namespace {

// Writes at most kMaxQuoted characters of text to p, and "..." when text is longer; returns the
// position after them.
char* cutText(char* p, const char* text, unsigned int length) {
  const unsigned int shown = length > tConfigFindings::kMaxQuoted ? tConfigFindings::kMaxQuoted : length;
  if (shown > 0) std::memcpy(p, text, shown);
  p += shown;
  if (shown < length) {
    std::memcpy(p, "...", 3);
    p += 3;
  }
  return p;
}

}  // namespace

tConfigFindings::tQuoted::tQuoted(const char* text, unsigned int length) {
  char* p = _buffer;
  *p++ = '"';
  p = cutText(p, text, length);
  *p++ = '"';
  *p = '\0';
}

tConfigFindings::tShown::tShown(const char* text) {
  const unsigned int length = text != nullptr ? static_cast<unsigned int>(std::strlen(text)) : 0u;
  *cutText(_buffer, text, length) = '\0';
}

}  // namespace nTOVAL100
