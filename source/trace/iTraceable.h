// Objects that can write themselves into a trace line.
#pragma once

#include "../tovaluExport.h"

namespace nTOVAL100 {

class tTrace;

class TOVALU_API iTraceable {
 public:
  virtual ~iTraceable() = default;

  // Writes the object into the current line of trace (with its put operations).
  virtual void traceTo(tTrace& trace) const = 0;
};

}  // namespace nTOVAL100
