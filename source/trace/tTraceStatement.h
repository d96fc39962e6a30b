// The statement behind the TVL_TRACE macros: it starts a line and lets the caller's text run only
// when the line is written, so the arguments of a filtered-out line cost nothing. The text goes
// through the line putPrefix found, which is not looked up again.
//
//   for (tTraceStatement s(trace.putPrefix(...)); s.writesLine();) s.trace().put(expensive()).endl();
#pragma once

#include "tTrace.h"

namespace nTOVAL100 {

class tTraceStatement {
 public:
  // line: the line that putPrefix has just started.
  explicit tTraceStatement(const tTraceLine& line) : _line(line) {}

  tTraceStatement(const tTraceStatement&) = delete;
  tTraceStatement& operator=(const tTraceStatement&) = delete;

  // True once, when the line is written (the trace is on and the filter passed it): the caller's
  // text and its endl run then. A line that is not written is ended here instead, without its text:
  // endl keeps the line's bookkeeping (line end time, suppression, line lock) exactly as if the
  // text had been appended and dropped.
  bool writesLine() {
    if (_done) return false;
    _done = true;
    if (_line.lineIsWritten()) return true;
    _line.endl();
    return false;
  }

  tTraceLine& trace() { return _line; }

 private:
  tTraceLine _line;
  bool _done = false;
};

}  // namespace nTOVAL100
