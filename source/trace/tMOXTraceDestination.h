// The default trace destination: the platform's debugger print.
#pragma once

#include "tTraceDestinationBase.h"

namespace nTOVAL100 {

class TOVALU_API tMOXTraceDestination : public tTraceDestinationBase {
 public:
  // The one instance; it lives as long as the library. It has no data and a constant
  // initialiser, so it works before any static initialiser of the library has run.
  static tMOXTraceDestination& getInstance();

  constexpr tMOXTraceDestination() = default;

  iTraceDestination& put(const char* text, unsigned int length) override;
  iTraceDestination& put(const char* text) override;
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  const char* getDescription() const override;
};

}  // namespace nTOVAL100
