// The line the worker threads of the child programs write: "worker W line I end", so that a test
// tells a whole line from a cut one by its end.
#pragma once

#include "trace/tTrace.h"

namespace workerLine {

inline void write(const char* component, const char* file, unsigned int lineNumber, int worker, long i) {
  nTOVAL100::tTrace::getInstance()
      .putPrefix(component, tSSVersion(), lineNumber, file, 100u, nTOVAL100::tTrace::kTraceLine)
      .put("worker ")
      .put(worker)
      .put(" line ")
      .put(i)
      .put(" end")
      .endl();
}

}  // namespace workerLine
