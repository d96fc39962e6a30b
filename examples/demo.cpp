// A first look at tovalu: lines written through the process-wide trace reach the debugger output
// (standard error by default; MOXU_DEBUG_OUTPUT=stderr|syslog|none|file:PATH chooses another).
#include <string>

#include "tovalu.h"

using nTOVAL100::tTrace;

int main() {
  tTrace& trace = tTrace::getInstance();

  trace.put("tovalu demo: plain text lines go to the debugger output").endl();
  trace.put("a line can be built ").put(std::string("from several ")).put("pieces").endl();
  trace.put("two lines\nin one call").endl();
  return 0;
}
