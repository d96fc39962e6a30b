// The statement behind the TVL_TRACE macros: it starts a line and lets the caller's text run only
// when the line is written, so the arguments of a filtered-out line cost nothing.
//
//   for (tTraceStatement s(trace.putPrefix(...)); s.writesLine();) s.trace().put(expensive()).endl();
#pragma once

#include "tTrace.h"

namespace nTOVAL100 {

class tTraceStatement {
 public:
  // trace: the trace on which putPrefix has just started the line.
  explicit tTraceStatement(tTrace& trace) : _trace(trace) {}

  tTraceStatement(const tTraceStatement&) = delete;
  tTraceStatement& operator=(const tTraceStatement&) = delete;

  // True once, when the line is written (the trace is on and the filter passed it): the caller's
  // text and its endl run then. A line that is not written is ended here instead, without its text:
  // endl keeps the line's bookkeeping (line end time, suppression, line lock) exactly as if the
  // text had been appended and dropped.
  bool writesLine() {
    if (_done) return false;
    _done = true;
    if (_trace.lineIsWritten()) return true;
    _trace.endl();
    return false;
  }

  tTrace& trace() const { return _trace; }

 private:
  tTrace& _trace;
  bool _done = false;
};

}  // namespace nTOVAL100
