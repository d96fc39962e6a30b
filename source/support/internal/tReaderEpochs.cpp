#include "tReaderEpochs.h"

#include <chrono>
#include <new>
#include <thread>

#include "../../platform/moxDiagnostics.h"
#include "../../platform/tThreadUtility.h"

namespace nTOVAL100 {

namespace nReaderEpochs {

std::atomic<std::uint64_t> gEpoch{1};
#if defined(__GNUC__)
__thread tReaderEpochs::tSlot* tCurrentSlot = nullptr;
#else
thread_local tReaderEpochs::tSlot* tCurrentSlot = nullptr;
#endif

}  // namespace nReaderEpochs

namespace {

using tSlot = tReaderEpochs::tSlot;
using nReaderEpochs::gEpoch;
using nReaderEpochs::tCurrentSlot;

// Every slot ever made, newest first. Slots are never freed: a thread that ends gives its slot
// back for the next thread to take, so there are never more than the most threads that read at
// the same time.
std::atomic<tSlot*> gSlots{nullptr};
std::atomic<unsigned int> gSlotCount{0};
// Set once the module stops: waits for readers are bounded from then on.
std::atomic<bool> gStopping{false};

// Serves readers that have no slot of their own (a thread whose slot could not be made, or not
// be arranged to go back at its exit). While any of them reads, nothing is freed.
tSlot& sharedSlot() {
  static tSlot slot(true);
  return slot;
}

// Gives the slot back when its thread ends. Thread-local variables may be gone by then, so
// only the slot is touched; should the thread read again after this (another library's
// clean-up tracing), it no longer owns the slot and reads through the shared one.
void giveBack(void* slot) {
  auto* const s = static_cast<tSlot*>(slot);
  s->owner = nullptr;
  // Before the slot is free: what the thread's lines remembered (its clean-up may still trace) stops
  // naming it before a later thread can take it.
  s->generation.fetch_add(1, std::memory_order_relaxed);
  s->epoch.store(0, std::memory_order_release);
  s->taken.store(false, std::memory_order_release);
}

}  // namespace

tReaderEpochs::tSlot* tReaderEpochs::claim() {
  // A thread that had a slot either gave it back at its exit or shares already.
  if (tCurrentSlot != nullptr) return tCurrentSlot = &sharedSlot();
  tSlot* slot = nullptr;
  for (tSlot* s = gSlots.load(std::memory_order_acquire); s != nullptr; s = s->next) {
    bool expected = false;
    if (!s->taken.load(std::memory_order_relaxed) &&
        s->taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      slot = s;
      break;
    }
  }
  if (slot == nullptr) {
    // Plain operator new: slots live as long as the process, whatever a test's allocator does.
    slot = new (std::nothrow) tSlot(false);
    if (slot == nullptr) return tCurrentSlot = &sharedSlot();
    slot->taken.store(true, std::memory_order_relaxed);
    tSlot* head = gSlots.load(std::memory_order_relaxed);
    do {
      slot->next = head;
    } while (!gSlots.compare_exchange_weak(head, slot, std::memory_order_acq_rel, std::memory_order_relaxed));
    gSlotCount.fetch_add(1, std::memory_order_relaxed);
  }
  slot->owner = &tCurrentSlot;
  if (!tThreadUtility::callAtThreadExit(giveBack, slot)) {
    // A slot that could not be given back at exit would be lost: such a thread shares.
    giveBack(slot);
    return tCurrentSlot = &sharedSlot();
  }
  return tCurrentSlot = slot;
}

tReaderEpochs::tSlot* tReaderEpochs::shared() { return &sharedSlot(); }

std::uint64_t tReaderEpochs::advance() { return gEpoch.fetch_add(1, std::memory_order_seq_cst) + 1; }

std::uint64_t tReaderEpochs::oldestReading() { return _oldestReadingBesides(nullptr); }

std::uint64_t tReaderEpochs::_oldestReadingBesides(const tSlot* except) {
  // Readers announce with a plain store and no fence. This barrier makes each reader's
  // announcement visible here, or else orders the reader's loads of the published pointer after
  // its replacement, which happened before this call: a reader that may hold the old snapshot
  // is seen.
  tThreadUtility::flushProcessWriteBuffers();
  if (sharedSlot().epoch.load(std::memory_order_acquire) != 0) return 0;
  std::uint64_t oldest = ~static_cast<std::uint64_t>(0);
  for (tSlot* s = gSlots.load(std::memory_order_acquire); s != nullptr; s = s->next) {
    if (s == except) continue;
    const std::uint64_t announced = s->epoch.load(std::memory_order_acquire);
    if (announced != 0 && announced < oldest) oldest = announced;
  }
  return oldest;
}

void tReaderEpochs::stopping() { gStopping.store(true, std::memory_order_relaxed); }

bool tReaderEpochs::waitForReaders() {
  const std::uint64_t epoch = advance();
  // The calling thread's own slot, when it holds one: a reading of its own it is inside of
  // cannot end while it waits.
  tSlot* const own = tCurrentSlot != nullptr && tCurrentSlot->owner == &tCurrentSlot ? tCurrentSlot : nullptr;
  if (_oldestReadingBesides(own) >= epoch) return true;
  // Readings are short (a filter walk, one line handed to its destination): yield at first, then
  // sleep briefly; a reader paused for long (a debugger) is waited for all the same.
  const auto start = std::chrono::steady_clock::now();
  bool said = false;
  for (unsigned int attempt = 0; _oldestReadingBesides(own) < epoch; ++attempt) {
    if (attempt < 64) {
      std::this_thread::yield();
      continue;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto waited = std::chrono::steady_clock::now() - start;
    if (gStopping.load(std::memory_order_relaxed) && waited >= std::chrono::milliseconds(kStopWaitMs)) {
      ssprintf("\ntovalu: the module stops without waiting longer for a thread inside the trace\n");
      return false;
    }
    if (!said && waited >= std::chrono::milliseconds(kLongWaitMs)) {
      said = true;
      ssprintf("\ntovalu: waiting for a thread that is still inside the trace (it has not come back for %u ms)\n",
               kLongWaitMs);
    }
  }
  return true;
}

void tReaderEpochs::continueInForkChild() {
  const tSlot* const own = tCurrentSlot != nullptr && tCurrentSlot->owner == &tCurrentSlot ? tCurrentSlot : nullptr;
  for (tSlot* s = gSlots.load(std::memory_order_acquire); s != nullptr; s = s->next) {
    if (s != own) giveBack(s);
  }
  sharedSlot().epoch.store(0, std::memory_order_release);
}

unsigned int tReaderEpochs::slotCount() { return gSlotCount.load(std::memory_order_relaxed); }

unsigned int tReaderEpochs::slotsInUse() {
  unsigned int inUse = 0;
  for (tSlot* s = gSlots.load(std::memory_order_acquire); s != nullptr; s = s->next) {
    if (s->taken.load(std::memory_order_acquire)) ++inUse;
  }
  return inUse;
}

}  // namespace nTOVAL100
