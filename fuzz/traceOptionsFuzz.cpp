// The trace option grammar on a private trace: any option text configures, writes a line,
// describes itself under the inquire convention and survives a push and pop. The file and serial
// destinations are kept out: they would open real files and devices.
#include <cstring>
#include <vector>

#include "support/internal/tOptionTokens.h"
#include "fuzzSupport.h"
#include "trace/tTrace.h"

using nTOVAL100::tOptionTokens;
using nTOVAL100::tTrace;

namespace {

const tTrace::tHost kNoEnvironment = {nullptr, false};

std::string inquireAll(tTrace& trace) {
  unsigned int needed = 0;
  trace.inquire(nullptr, 0, &needed);
  TOVALU_FUZZ_CHECK(needed > 0);
  std::string text(needed, '\x7f');
  unsigned int again = 0;
  trace.inquire(&text[0], needed, &again);
  TOVALU_FUZZ_CHECK(again == needed && text[needed - 1] == '\0');
  text.resize(needed - 1);
  return text;
}

void checkInquire(tTrace& trace, unsigned int size) {
  const std::string full = inquireAll(trace);
  std::vector<char> buffer(size, '\x7f');
  unsigned int needed = 0;
  trace.inquire(buffer.data(), size, &needed);
  TOVALU_FUZZ_CHECK(needed == full.size() + 1);
  if (size == 0) return;
  const std::size_t kept = full.size() < size - 1 ? full.size() : size - 1;
  TOVALU_FUZZ_CHECK(full.compare(0, kept, buffer.data(), kept) == 0 && buffer[kept] == '\0');
}

bool opensDevice(const char* token) { return std::strcmp(token, "file") == 0 || std::strcmp(token, "serial") == 0; }

// The prefix is padded to the minimum width character by character, and any 32-bit width is
// taken: a width in the billions makes every line gigabytes long. Widths above this are cut
// before a line is written.
constexpr unsigned long kWidestPrefix = 4096;

void boundPrefixWidth(tTrace& trace) {
  if (trace.getMinPrefixWidth() > kWidestPrefix) trace.setMinPrefixWidth(kWidestPrefix);
}

// Applies text, with the destination names "file" and "serial" defused when the text holds them.
// The text is only applied once the harness could look at its tokens (an injected allocation
// failure may take the first token vector).
void applyText(tTrace& trace, const std::string& text) {
  tOptionTokens first(text.c_str());
  tOptionTokens second(first.vector() == nullptr ? text.c_str() : "");
  const tOptionTokens& tokens = first.vector() != nullptr ? first : second;
  if (tokens.count() > 0 && tokens.vector() == nullptr) return;
  bool defuse = false;
  for (int i = 0; i < tokens.count(); ++i) defuse = defuse || opensDevice(tokens.vector()[i]);
  if (!defuse) {
    trace.configure(text.c_str());
  } else {
    for (int i = 0; i < tokens.count(); ++i) {
      if (opensDevice(tokens.vector()[i])) tokens.vector()[i][0] = '_';
    }
    trace.configure(tokens.count(), tokens.vector());
  }
  boundPrefixWidth(trace);
}

void writeLines(tTrace& trace) {
  trace.putPrefix("net", tSSVersion(0x1A300000u), 42, "src/net.cpp", 100, tTrace::kTraceLine).put("text").endl();
  trace.putPrefix("disk", tSSVersion(0), 7, "disk.src", 3, tTrace::kTraceBlockEntry).putf("%d %s", 5, "x").endl();
  trace.putPrefix("disk", tSSVersion(0), 8, "disk.src", 3, tTrace::kTraceBlockExit).endl();
}

}  // namespace

// The first calibration and the first lock load the twin and make its services, which stay for
// the process; they are made here so that every input can be checked for leaks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tovaluFuzz::captureDebugOutput();
  tovaluFuzz::tDroppingTraceDestination dropping;
  tTrace trace(kNoEnvironment);
  trace.setDestination(dropping);
  trace.configure("--mutex on --calibrate");
  trace.configure("--destination mox --mutex off");
  tovaluFuzz::captureDebugOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovaluFuzz::captureDebugOutput();
  tovaluFuzz::tDroppingTraceDestination dropping;
  tovaluFuzz::tLeakCheck leakCheck;
  tovaluFuzz::tAllocationFault fault(data, size);
  const std::string text = tovaluFuzz::inputText(data, size);
  {
    tTrace trace(kNoEnvironment);
    trace.setDestination(dropping);
    applyText(trace, text);
    writeLines(trace);
    checkInquire(trace, static_cast<unsigned int>(size % 131));

    // The text it describes applies to a fresh trace. Calibration (always part of the text) runs
    // the twin's measurement and costs more than the rest together, so it is left out here and
    // taken only by one input in eight, through a push and pop (the trace's destructor pops what
    // is still saved, so the others push nothing).
    std::string described = inquireAll(trace);
    TOVALU_FUZZ_CHECK(described.rfind("--on ", 0) == 0 || described.rfind("--off ", 0) == 0);
    const std::size_t calibrate = described.rfind(" --calibrate");
    TOVALU_FUZZ_CHECK(calibrate != std::string::npos);
    described.resize(calibrate);
    tTrace copy(kNoEnvironment);
    copy.setDestination(dropping);
    applyText(copy, described);
    writeLines(copy);
    checkInquire(copy, static_cast<unsigned int>(size % 67));

    if (size % 8 == 0) {
      trace.pushConfiguration();
      applyText(trace, "--off --compname off --filter \"v<1\" --destination mox");
      trace.popConfiguration();
      writeLines(trace);
    }
  }
  tovaluFuzz::captureDebugOutput();
  return 0;
}
