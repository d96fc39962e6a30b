#include "tConfigFindings.h"

#include <cstdarg>
#include <cstring>

#include "tFindingsCollector.h"

namespace nTOVAL100 {

tConfigFindings::tThreadScope& tConfigFindings::_scope() {
  static thread_local tThreadScope scope;
  return scope;
}

iConfigListener::~iConfigListener() = default;

void iConfigListener::message(const char*, const char*, bool) {}

tConfigFindings::tSource::tSource(const char* name, bool keepOuter) : _previous(_scope().source) {
  if (!keepOuter || _previous == nullptr) _scope().source = name;
}

tConfigFindings::tSource::~tSource() { _scope().source = _previous; }

tConfigFindings::tListen::tListen(iConfigListener& listener) : _previous(_scope().listener) {
  _scope().listener = &listener;
}

tConfigFindings::tListen::~tListen() { _scope().listener = _previous; }

tConfigFindings::tSilence::tSilence(bool on) : _on(on) {
  if (_on) ++_scope().silenced;
}
tConfigFindings::tSilence::~tSilence() {
  if (_on) --_scope().silenced;
}

// The reports of the parts that are handed no collector go to the run that gathers this thread's
// reports, or to one that reports where the thread's scope says.

void tConfigFindings::finding(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  tFindingsCollector::_reportOnThread(tFindingsCollector::tKind::kFinding, false, format, arguments);
  va_end(arguments);
}

void tConfigFindings::effect(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  tFindingsCollector::_reportOnThread(tFindingsCollector::tKind::kEffect, false, format, arguments);
  va_end(arguments);
}

void tConfigFindings::message(bool failed, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  tFindingsCollector::_reportOnThread(tFindingsCollector::tKind::kMessage, failed, format, arguments);
  va_end(arguments);
}

bool tConfigFindings::effectsWanted() {
  if (const tFindingsCollector* const gathering = _scope().collector) return gathering->effectsWanted();
  return _scope().silenced == 0 && _scope().listener != nullptr;
}

unsigned long tConfigFindings::count() { return _scope().count; }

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
