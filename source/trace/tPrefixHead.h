// The fixed part of a line prefix, kept for the call sites a line of the thread met last: the head
// ("[component--version--line--file"), and when no field of the tail (thread, time stamp, time
// delta, verbosity) is on, the whole prefix with its padding and bracket. It depends only on the
// call site's texts, its line number and version, and the prefix switches and width, so an entry
// is found by exactly these (texts by their address: only texts whose length the compiler knows,
// literals, are kept) and never goes stale. The tail fields and the indent are written for every
// line.
#pragma once

#include <atomic>
#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tPrefixHead {
 public:
  // Longest head kept, in characters; a longer one is written field by field.
  static constexpr unsigned int kTextSize = 64;
  // Heads a line keeps.
  static constexpr unsigned int kEntries = 8;

  const char* component;
  const char* file;
  std::uint32_t lineNumber;
  std::uint32_t version;
  // The prefix switches with kValid set (0: the entry holds nothing), and the prefix width.
  std::uint32_t layout;
  std::uint32_t width;
  // The characters of text; complete: text is the whole prefix, not only its head.
  std::uint32_t length;
  bool complete;
  char text[kTextSize];

  static constexpr std::uint32_t kValid = 1;

  bool holds(const char* component_, const char* file_, std::uint32_t lineNumber_, std::uint32_t version_,
             std::uint32_t layout_, std::uint32_t width_) const {
    return layout == layout_ && lineNumber == lineNumber_ && file == file_ && component == component_ &&
           version == version_ && width == width_;
  }
  // Where a call site's head is kept among a line's kEntries.
  static unsigned int slotOf(const char* file, std::uint32_t lineNumber) {
    const std::uintptr_t mixed = reinterpret_cast<std::uintptr_t>(file) ^ (std::uintptr_t{lineNumber} * 0x9E3779B1u);
    return static_cast<unsigned int>((mixed ^ (mixed >> 7)) % kEntries);
  }

  // Whether lines use the kept heads (on unless turned off: tests compare both paths' bytes).
  static bool isEnabled() { return _enabled.load(std::memory_order_relaxed); }
  static void setEnabled(bool on) { _enabled.store(on, std::memory_order_relaxed); }

 private:
  static std::atomic<bool> _enabled;
};

}  // namespace nTOVAL100
