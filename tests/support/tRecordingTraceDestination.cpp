#include "tRecordingTraceDestination.h"

namespace tovaluTest {

nTOVAL100::iTraceDestination& tRecordingTraceDestination::put(const char* text, unsigned int length) {
  // Takes exactly length characters, so text needs no closing NUL.
  writes.emplace_back(text, length);
  return *this;
}

void tRecordingTraceDestination::configure(int argc, char** const argv) {
  configuredWith.clear();
  // Copies the arguments, so they may go away after the call; a null argv leaves the list empty.
  for (int i = 0; argv != nullptr && i < argc; ++i) configuredWith.emplace_back(argv[i]);
}

char* tRecordingTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  return inquireText(" --destination recording", buffer, size, needed);
}

unsigned long tRecordingTraceDestination::open() {
  ++opens;
  return openResult;
}

void tRecordingTraceDestination::close() { ++closes; }

std::string tRecordingTraceDestination::text() const {
  std::string all;
  for (const auto& piece : writes) all += piece;
  return all;
}

}  // namespace tovaluTest
