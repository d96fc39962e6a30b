// Where finished trace lines go.
#pragma once

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API iTraceDestination {
 public:
  virtual ~iTraceDestination() = default;

  // Writes length characters of text.
  virtual iTraceDestination& put(const char* text, unsigned int length) = 0;

  // Writes a NUL-terminated text. This is the only form the trace calls.
  virtual iTraceDestination& put(const char* text) = 0;

  // Takes destination-specific arguments.
  virtual void configure(int argc, char** const argv) = 0;

  // Writes the destination's part of the trace configuration text under the inquire convention
  // and returns the position just after the text written.
  virtual char* inquire(char* buffer, unsigned int size, unsigned int* needed) = 0;

  // Makes the destination ready: nonzero on success, 0 on failure.
  virtual unsigned long open() = 0;

  virtual void close() = 0;

  // A short human-readable description, used in the destination-switching messages.
  virtual const char* getDescription() const = 0;
};

}  // namespace nTOVAL100
