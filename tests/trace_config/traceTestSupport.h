// Helpers shared by the trace configuration tests.
#pragma once

#include <string>
#include <vector>

#include "support/internal/tTextWriter.h"
#include "trace/tTrace.h"
#include "trace/tTraceFilter.h"

namespace traceConfigTest {

inline std::string inquireText(nTOVAL100::tTrace& trace) {
  unsigned int needed = 0;
  trace.inquire(nullptr, 0, &needed);
  std::vector<char> text(needed);
  trace.inquire(text.data(), needed, nullptr);
  return text.data();
}

inline std::string filterText(const nTOVAL100::tTrace& trace) {
  if (trace.getFilter() == nullptr) return "(no filter)";
  char buffer[4096];
  nTOVAL100::tTextWriter writer(buffer, sizeof buffer);
  trace.getFilter()->appendText(writer);
  writer.finish(nullptr);
  return buffer;
}

// Splits text like the option tokenizer does for plain tokens (tests pass unquoted tokens).
struct tArgv {
  explicit tArgv(std::vector<std::string> tokens) : storage(std::move(tokens)) {
    for (std::string& t : storage) pointers.push_back(&t[0]);
  }
  int argc() const { return static_cast<int>(pointers.size()); }
  char** argv() { return pointers.data(); }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

// The text without its calibration part: calibration fetches the kernel twin's measured
// overheads, which differ from run to run.
inline std::string withoutCalibration(const std::string& text) {
  const std::size_t at = text.find(" --calibrate");
  return at == std::string::npos ? text : text.substr(0, at);
}

// Loads the kernel twin (the first calibration does), so that the blocks it keeps for the rest
// of the process do not count in a leak check.
inline void loadTwin() {
  nTOVAL100::tTrace trace;
  trace.calibrate();
}

constexpr const char* kDefaultFilter = " --filter \"verbosity>=100\"";
constexpr const char* kStartupText =
    "--on --destination mox --compname on --compver off --linenumber on --filename on --filepath off "
    "--threadid off --timestamp off --timedelta off --verbosity off --indent on --truncation on "
    "--prefixwidth 50 --filter \"verbosity>=100\" --mutex off --calibrate 0 0 0";

}  // namespace traceConfigTest
