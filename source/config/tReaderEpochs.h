// Which snapshots a reader on another thread can still hold, told by epochs that readers announce.
#pragma once

#include <atomic>
#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

// Readers of a published snapshot (a line's filter walk) announce the epoch they started in, in a
// slot of their thread, for the length of the read; configuration advances the epoch after it
// replaced a snapshot and frees the old one once every announced epoch is past that point. A
// reader takes no lock and never waits; a paused reader only delays what is freed, however long
// it is paused. A thread's slot goes back to the pool when the thread ends.
class TOVALU_API tReaderEpochs {
 public:
  // One thread's announcement (defined where the slots are kept).
  struct tSlot;

  // A reader's announcement, from construction to destruction; may nest on one thread.
  class TOVALU_API tGuard {
   public:
    tGuard();
    ~tGuard();
    tGuard(const tGuard&) = delete;
    tGuard& operator=(const tGuard&) = delete;

    // Loads a published pointer while the announcement holds (ordered after it).
    template <typename T>
    T* read(const std::atomic<T*>& published) const {
      return published.load(std::memory_order_seq_cst);
    }

   private:
    tSlot* _slot;
  };

  // Starts a new epoch and returns it: a reader that announces it or a later one started after
  // everything replaced before this call, so it cannot hold a snapshot replaced before it.
  static std::uint64_t advance();
  // The oldest epoch a reader in progress announced (all ones when none reads; 0 when a reader
  // without a slot of its own reads). A snapshot replaced before advance() returned e can no
  // longer be held once e <= oldestReading().
  static std::uint64_t oldestReading();

  // Slots ever made (they are kept and reused) and slots held by live threads, for tests.
  static unsigned int slotCount();
  static unsigned int slotsInUse();
};

}  // namespace nTOVAL100
