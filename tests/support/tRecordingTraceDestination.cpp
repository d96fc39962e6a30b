#include "tRecordingTraceDestination.h"

#include "support/internal/tInquireWriter.h"

namespace tovaluTest {

nTOVAL100::iTraceDestination& tRecordingTraceDestination::put(const char* text, unsigned int length) {
  writes.emplace_back(text, length);
  return *this;
}

nTOVAL100::iTraceDestination& tRecordingTraceDestination::put(const char* text) {
  writes.emplace_back(text);
  return *this;
}

void tRecordingTraceDestination::configure(int argc, char** const argv) {
  configuredWith.clear();
  for (int i = 0; argv != nullptr && i < argc; ++i) configuredWith.emplace_back(argv[i]);
}

char* tRecordingTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  nTOVAL100::tInquireWriter writer(buffer, size);
  writer.append(" --destination recording");
  writer.finish(needed);
  return writer.position();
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
