// The library's own lines on the debugger output: what it ignored or what keeps it waiting, each
// distinct line said once.
#pragma once

#include <cstdint>

#include "../../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tDiagnosticOutput {
 public:
  // Distinct lines remembered; a process that says more than this many still gets each new
  // line, but may hear an old one again.
  static constexpr unsigned int kRemembered = 1024;

  // Writes "tovalu: " and text as one line on the debugger output, unless the same text was
  // written before. Safe on any thread.
  static void say(const char* text);
};

}  // namespace nTOVAL100
