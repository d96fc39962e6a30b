// A trace destination for tests: records every write as a separate piece.
#pragma once

#include <string>
#include <vector>

#include "trace/tTraceDestinationBase.h"

namespace tovaluTest {

class tRecordingTraceDestination : public nTOVAL100::tTraceDestinationBase {
 public:
  nTOVAL100::iTraceDestination& put(const char* text, unsigned int length) override;
  using tTraceDestinationBase::put;
  void configure(int argc, char** const argv) override;
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  unsigned long open() override;
  void close() override;
  const char* getDescription() const override { return "recording destination"; }

  // Every put as one piece, in order.
  std::vector<std::string> writes;
  // All pieces joined.
  std::string text() const;
  // Arguments of the last configure call.
  std::vector<std::string> configuredWith;
  unsigned long openResult = 1;
  unsigned int opens = 0;
  unsigned int closes = 0;
};

}  // namespace tovaluTest
