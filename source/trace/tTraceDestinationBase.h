// What trace destinations share, so that a destination writes only what is its own: the
// NUL-terminated put as the length-bounded one, and a configure, inquire, open and close for a
// destination that takes no arguments, leaves no text in the trace configuration and needs no
// preparing. A destination overrides put(text, length) and getDescription, and whatever else it
// does differently.
#pragma once

#include "iTraceDestination.h"

namespace nTOVAL100 {

class TOVALU_API tTraceDestinationBase : public iTraceDestination {
 public:
  // The trace writes with this form: put(text, length of text); a null text writes nothing,
  // through put(nullptr, 0).
  iTraceDestination& put(const char* text) override;
  using iTraceDestination::put;
  // Ignores the arguments.
  void configure(int argc, char** const argv) override;
  // The empty text under the inquire convention: needed gets 1.
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  // Returns 1.
  unsigned long open() override;
  void close() override;

 protected:
  constexpr tTraceDestinationBase() = default;
  ~tTraceDestinationBase() override = default;

  // Writes text under the inquire convention: the body of an inquire whose text is fixed.
  static char* inquireText(const char* text, char* buffer, unsigned int size, unsigned int* needed);
};

}  // namespace nTOVAL100
