#include "tFormatCache.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace nTOVAL100 {

namespace {

// A kept format. Written by the one thread that took it before it is published, then only read.
struct tEntry {
  const char* format;
  std::size_t length;
  tFormatProgram program;
  char text[tFormatCache::kTextLimit + 1];
};

// The table is twice as large as the entries, so a format finds its place within a few slots.
constexpr std::size_t kSlots = 2 * tFormatCache::kEntries;
constexpr std::size_t kProbes = 4;

// Zero-initialised before any code runs, so a putf during static initialisation finds it ready.
std::atomic<const tEntry*> gSlots[kSlots];
tEntry gEntries[tFormatCache::kEntries];
std::atomic<std::size_t> gEntriesTaken{0};

std::size_t slotOf(const char* format) {
  const std::uint64_t address = reinterpret_cast<std::uintptr_t>(format);
  return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 32) % kSlots;
}

// Keeps format in slot (empty when it was looked at); returns the program or null.
const tFormatProgram* keep(std::size_t slot, const char* format) {
  std::size_t length = 0;
  while (length <= tFormatCache::kTextLimit && format[length] != '\0') ++length;
  if (length > tFormatCache::kTextLimit) return nullptr;
  const tFormatProgram program = tFormatProgram::compile(format);
  if (!program.usable()) return nullptr;
  // Once every entry is taken the count stops growing: no wrap-around, however long the process.
  std::size_t taken = gEntriesTaken.load(std::memory_order_relaxed);
  do {
    if (taken >= tFormatCache::kEntries) return nullptr;
  } while (!gEntriesTaken.compare_exchange_weak(taken, taken + 1, std::memory_order_relaxed));
  tEntry& entry = gEntries[taken];
  entry.format = format;
  entry.length = length;
  entry.program = program;
  std::memcpy(entry.text, format, length + 1);
  const tEntry* expected = nullptr;
  // Another thread may have kept a format in the same slot meanwhile; the entry is then unused
  // (the table stays bounded: the entries are a fixed pool).
  if (!gSlots[slot].compare_exchange_strong(expected, &entry, std::memory_order_release, std::memory_order_relaxed))
    return nullptr;
  return &entry.program;
}

}  // namespace

const tFormatProgram* tFormatCache::find(const char* format) {
  if (format == nullptr) return nullptr;
  std::size_t slot = slotOf(format);
  for (std::size_t probe = 0; probe < kProbes; ++probe, slot = (slot + 1) % kSlots) {
    const tEntry* entry = gSlots[slot].load(std::memory_order_acquire);
    if (entry == nullptr) return keep(slot, format);
    if (entry->format != format) continue;
    // The same address: the same program only while it holds the same text.
    return std::strncmp(entry->text, format, entry->length + 1) == 0 ? &entry->program : nullptr;
  }
  return nullptr;
}

}  // namespace nTOVAL100
