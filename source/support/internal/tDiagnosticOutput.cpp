#include "tDiagnosticOutput.h"

#include <atomic>

#include "../../platform/moxDiagnostics.h"

namespace nTOVAL100 {

namespace {

// Lines are remembered by a 64-bit hash, so the memory is fixed and nothing is allocated.
struct tSaidLines {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  std::uint64_t hashes[tDiagnosticOutput::kRemembered] = {};
  unsigned int count = 0;
  unsigned int next = 0;  // where the next hash goes once the table is full
};

tSaidLines& saidLines() {
  static tSaidLines lines;
  return lines;
}

std::uint64_t hashOf(const char* text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char* p = text; *p != '\0'; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 1099511628211ull;
  }
  return hash;
}

// True when text was not said before; it is remembered from now on.
bool firstTime(const char* text) {
  tSaidLines& lines = saidLines();
  const std::uint64_t hash = hashOf(text);
  while (lines.busy.test_and_set(std::memory_order_acquire)) {
  }
  bool fresh = true;
  for (unsigned int i = 0; i < lines.count && fresh; ++i) fresh = lines.hashes[i] != hash;
  if (fresh) {
    if (lines.count < tDiagnosticOutput::kRemembered) {
      lines.hashes[lines.count++] = hash;
    } else {
      lines.hashes[lines.next] = hash;
      lines.next = (lines.next + 1) % tDiagnosticOutput::kRemembered;
    }
  }
  lines.busy.clear(std::memory_order_release);
  return fresh;
}

}  // namespace

void tDiagnosticOutput::say(const char* text) {
  if (text == nullptr || !firstTime(text)) return;
  ssprintf("tovalu: %s\n", text);
}

}  // namespace nTOVAL100
