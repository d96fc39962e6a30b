// Which snapshots a reader on another thread can still hold, told by epochs that readers announce.
#pragma once

#include <atomic>
#include <cstdint>

#include "../../tovaluExport.h"

namespace nTOVAL100 {

// Readers of a published snapshot (a line's filter walk) announce the epoch they started in, in a
// slot of their thread, for the length of the read; configuration advances the epoch after it
// replaced a snapshot and frees the old one once every announced epoch is past that point. A
// reader takes no lock, never waits and issues no fence: the rare writer orders the readers'
// announcements with a process-wide barrier instead. A paused reader only delays what is freed,
// however long it is paused. A thread's slot goes back to the pool when the thread ends.
class TOVALU_API tReaderEpochs {
 public:
  struct tSlot;
  class tGuard;
  // Whether a reading may make the calling thread's slot. Making one allocates, so a reading that
  // may run inside a signal handler (a line begun inside a line of its own thread) passes
  // kNoClaim: a thread that has no slot yet then reads through the shared one.
  enum tClaim : bool { kNoClaim = false, kMayClaim = true };

  // Starts a new epoch and returns it: a reader that announces it or a later one started after
  // everything replaced before this call, so it cannot hold a snapshot replaced before it.
  static std::uint64_t advance();
  // The oldest epoch a reader in progress announced (all ones when none reads; 0 when a reader
  // without a slot of its own reads). A snapshot replaced before advance() returned e can no
  // longer be held once e <= oldestReading().
  static std::uint64_t oldestReading();

  // Returns once every reader that started before the call has left: what such a reader loaded
  // is no longer in use (an object unpublished before the call may go). Readers that start
  // later do not hold it up, so the wait is as long as the longest reading in progress; the
  // calling thread's own reading does not count. A wait that goes on for long is said once on
  // the debugger output, and goes on; once the module stops (stopping()), the wait gives up
  // after kStopWaitMs, since the system may have ended a reader's thread inside its reading
  // (Windows ends the other threads before the modules stop). Returns false when it gave up.
  static bool waitForReaders();
  // When waitForReaders says that it still waits, and how long it waits once the module stops,
  // in milliseconds.
  static constexpr unsigned int kLongWaitMs = 1000;
  static constexpr unsigned int kStopWaitMs = 500;
  // The module stops (its detach has begun): waits for readers are bounded from now on.
  static void stopping();

  // In the child of a fork: the slots of the parent's other threads, which the child lacks (and
  // which never give them back), are free again and announce nothing.
  static void continueInForkChild();

  // Slots ever made (they are kept and reused) and slots held by live threads, for tests.
  static unsigned int slotCount();
  static unsigned int slotsInUse();

 private:
  // Takes a free slot (or the shared one) for the calling thread and arranges for it to go back
  // at thread exit; the shared one for a thread whose slot went back already.
  static tSlot* claim();
  // The slot of readers that have none of their own.
  static tSlot* shared();
  // oldestReading() without the reading of the slot except (null: every slot counts).
  static std::uint64_t _oldestReadingBesides(const tSlot* except);
};

// One thread's announcement, on a cache line of its own: readers on different threads write their
// slots at the same time.
struct alignas(64) tReaderEpochs::tSlot {
  explicit tSlot(bool isShared) : shared(isShared) {}
  // The epoch the owning thread announced, 0 while it reads nothing. In the shared slot: the
  // number of readers without a slot of their own that are reading.
  std::atomic<std::uint64_t> epoch{0};
  std::atomic<bool> taken{false};
  // Advanced when the slot goes back: a cache that remembered it from an older generation no
  // longer uses it (the shared slot never goes back).
  std::atomic<std::uint32_t> generation{0};
  const bool shared;
  // The thread storage of the thread that holds the slot (only that thread reads or writes it):
  // a thread whose slot went back at its exit does not use it again.
  const void* owner = nullptr;
  tSlot* next = nullptr;
};

// The library's own state behind the readers' announcements; not for use outside it.
namespace nReaderEpochs {
// The current epoch; 0 means "not reading", so it starts at 1.
extern std::atomic<std::uint64_t> gEpoch;
// The calling thread's slot, null until its first reading. Plain thread storage, so that a
// reading reaches it with one load.
#if defined(__GNUC__)
#  if defined(_WIN32)
extern __thread tReaderEpochs::tSlot* tCurrentSlot;
#  else
extern __thread tReaderEpochs::tSlot* tCurrentSlot __attribute__((tls_model("initial-exec")));
#  endif
#else
extern thread_local tReaderEpochs::tSlot* tCurrentSlot;
#endif
}  // namespace nReaderEpochs

// A reader's announcement, from construction to destruction; may nest on one thread. Only the
// library's own code reads under it.
class tReaderEpochs::tGuard {
 public:
  explicit tGuard(tClaim claim = kMayClaim) : tGuard(slot(claim)) {}
  // The same through the thread's slot as remembered in data of the thread's own (a trace's line:
  // its public header cannot name tSlot), so that the reading finds it there instead of in thread
  // storage. A null slot remembers nothing (zero, as thread storage starts); the slot's
  // generation tells when the slot went back at the thread's exit. A reading that may claim
  // remembers the thread's slot for the next. Only the thread itself uses what it remembered.
  tGuard(void*& rememberedSlot, std::uint32_t& rememberedGeneration, tClaim claim)
      : tGuard(slot(rememberedSlot, rememberedGeneration, claim)) {}
  ~tGuard() {
    if (_slot->shared) {
      _slot->epoch.fetch_sub(1, std::memory_order_release);
      return;
    }
    _slot->epoch.store(_previous, std::memory_order_release);
  }
  tGuard(const tGuard&) = delete;
  tGuard& operator=(const tGuard&) = delete;

  // Loads a published pointer while the announcement holds.
  template <typename T>
  T* read(const std::atomic<T*>& published) const {
    return published.load(std::memory_order_acquire);
  }

 private:
  explicit tGuard(tSlot* const reader) : _slot(reader) {
    if (_slot->shared) {
      _slot->epoch.fetch_add(1, std::memory_order_seq_cst);
      return;
    }
    _previous = _slot->epoch.load(std::memory_order_relaxed);
    // An outer reading of the same thread already announced an older epoch, which covers this.
    if (_previous == 0) {
      _slot->epoch.store(nReaderEpochs::gEpoch.load(std::memory_order_acquire), std::memory_order_relaxed);
    }
    // The store stays before the loads that follow; the writer's barrier orders it for the rest.
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  static tSlot* slot(tClaim mayClaim) {
    tSlot* const slot = nReaderEpochs::tCurrentSlot;
    if (slot != nullptr && slot->owner == &nReaderEpochs::tCurrentSlot) return slot;
    return mayClaim ? claim() : shared();
  }
  static tSlot* slot(void*& rememberedSlot, std::uint32_t& rememberedGeneration, tClaim mayClaim) {
    auto* const remembered = static_cast<tSlot*>(rememberedSlot);
    if (remembered != nullptr && remembered->generation.load(std::memory_order_relaxed) == rememberedGeneration) {
      return remembered;
    }
    tSlot* const found = slot(mayClaim);
    // A reading that may not claim (a signal handler) only uses what was remembered: it might
    // otherwise remember the shared slot for a thread that gets one of its own later. The slot is
    // cleared first, so that a reading that interrupts this finds nothing or the new pair whole.
    if (mayClaim) {
      rememberedSlot = nullptr;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      rememberedGeneration = found->generation.load(std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      rememberedSlot = found;
    }
    return found;
  }

  tSlot* const _slot;
  std::uint64_t _previous = 0;
};

}  // namespace nTOVAL100
