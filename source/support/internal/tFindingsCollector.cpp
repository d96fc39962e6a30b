#include "tFindingsCollector.h"

#include <cstdio>

#include "tDiagnosticOutput.h"
#include "tTextWriter.h"

namespace nTOVAL100 {

tFindingsCollector::tFindingsCollector()
    : tFindingsCollector(tConfigFindings::_scope().listener, tConfigFindings::_scope().source,
                         tConfigFindings::_scope().silenced != 0) {}

tFindingsCollector::tFindingsCollector(iConfigListener* listener, const char* source, bool silenced)
    : _listener(listener), _source(source != nullptr ? source : "configuration"), _silenced(silenced) {}

void tFindingsCollector::finding(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  _report(tKind::kFinding, false, format, arguments);
  va_end(arguments);
}

void tFindingsCollector::effect(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  _report(tKind::kEffect, false, format, arguments);
  va_end(arguments);
}

void tFindingsCollector::message(bool failed, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  _report(tKind::kMessage, failed, format, arguments);
  va_end(arguments);
}

void tFindingsCollector::findingText(const char* text) { finding("%s", text); }

void tFindingsCollector::_report(tKind kind, bool failed, const char* format, std::va_list arguments) {
  if (kind == tKind::kFinding) {
    ++_count;
    // The thread's count covers every run on it (a part handed no collector compares counts).
    ++tConfigFindings::_scope().count;
  }
  if (_silenced) return;
  if (_listener == nullptr && kind != tKind::kFinding) return;
  char text[tConfigFindings::kMaxText];
  std::vsnprintf(text, sizeof text, format, arguments);
  if (_listener == nullptr) {
    char line[tConfigFindings::kMaxText + 64];
    tTextWriter writer(line, sizeof line);
    writer.append(_source);
    writer.appendLiteral(": ");
    writer.append(text);
    tDiagnosticOutput::say(line);
  } else if (kind == tKind::kFinding) {
    _listener->finding(_source, text);
  } else if (kind == tKind::kEffect) {
    _listener->effect(_source, text);
  } else {
    _listener->message(_source, text, failed);
  }
}

void tFindingsCollector::_reportOnThread(tKind kind, bool failed, const char* format, std::va_list arguments) {
  if (tFindingsCollector* const gathering = tConfigFindings::_scope().collector) {
    gathering->_report(kind, failed, format, arguments);
    return;
  }
  tFindingsCollector()._report(kind, failed, format, arguments);
}

tFindingsCollector::tGather::tGather(tFindingsCollector& collector) : _previous(tConfigFindings::_scope().collector) {
  tConfigFindings::_scope().collector = &collector;
}

tFindingsCollector::tGather::~tGather() { tConfigFindings::_scope().collector = _previous; }

}  // namespace nTOVAL100
