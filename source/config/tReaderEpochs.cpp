#include "tReaderEpochs.h"

#include <new>

namespace nTOVAL100 {

// A reader slot. Slots are never freed: a thread that ends gives its slot back for the next
// thread to take, so there are never more than the most threads that read at the same time.
struct tReaderEpochs::tSlot {
  explicit tSlot(bool isShared) : shared(isShared) {}
  // The epoch the owning thread announced, 0 while it reads nothing. In the shared slot: the
  // number of readers without a slot of their own that are reading.
  std::atomic<std::uint64_t> epoch{0};
  std::atomic<bool> taken{false};
  // Readings of the owning thread in progress (only that thread touches it).
  unsigned int depth = 0;
  const bool shared;
  tSlot* next = nullptr;
};

namespace {

using tSlot = tReaderEpochs::tSlot;

// Epoch 0 means "not reading", so the count starts at 1.
std::atomic<std::uint64_t> gEpoch{1};
// Every slot ever made, newest first; entries are never removed.
std::atomic<tSlot*> gSlots{nullptr};
std::atomic<unsigned int> gSlotCount{0};

// Serves readers that have no slot of their own: a thread whose slot could not be made, or one
// that reads again while it ends, after its slot went back. While any of them reads, nothing
// is freed.
tSlot& sharedSlot() {
  static tSlot slot(true);
  return slot;
}

// Gives the slot back when its thread ends.
struct tSlotOwner {
  tSlot* slot = nullptr;
  ~tSlotOwner();
};

// The calling thread's slot; null until it first reads. Plain data, so reaching it costs no
// initialisation check.
thread_local tSlot* tCurrentSlot = nullptr;

tSlotOwner::~tSlotOwner() {
  tCurrentSlot = &sharedSlot();
  if (slot == nullptr) return;
  slot->epoch.store(0, std::memory_order_release);
  slot->depth = 0;
  slot->taken.store(false, std::memory_order_release);
}

// Takes a free slot or makes one, and arranges for it to go back at thread exit.
tSlot* claimSlot() {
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
    // Plain operator new: slots live as long as the process, whatever the test allocator does.
    slot = new (std::nothrow) tSlot(false);
    if (slot == nullptr) return &sharedSlot();
    slot->taken.store(true, std::memory_order_relaxed);
    tSlot* head = gSlots.load(std::memory_order_relaxed);
    do {
      slot->next = head;
    } while (!gSlots.compare_exchange_weak(head, slot, std::memory_order_acq_rel, std::memory_order_relaxed));
    gSlotCount.fetch_add(1, std::memory_order_relaxed);
  }
  static thread_local tSlotOwner owner;
  owner.slot = slot;
  return slot;
}

}  // namespace

tReaderEpochs::tGuard::tGuard() {
  tSlot* slot = tCurrentSlot;
  if (slot == nullptr) tCurrentSlot = slot = claimSlot();
  _slot = slot;
  if (slot->shared) {
    slot->epoch.fetch_add(1, std::memory_order_seq_cst);
  } else if (slot->depth++ == 0) {
    // The epoch is read before it is announced; acquire, so that a reader that sees an epoch
    // also sees every snapshot published before it began.
    slot->epoch.store(gEpoch.load(std::memory_order_acquire), std::memory_order_seq_cst);
  }
}

tReaderEpochs::tGuard::~tGuard() {
  if (_slot->shared) {
    _slot->epoch.fetch_sub(1, std::memory_order_release);
  } else if (--_slot->depth == 0) {
    _slot->epoch.store(0, std::memory_order_release);
  }
}

std::uint64_t tReaderEpochs::advance() { return gEpoch.fetch_add(1, std::memory_order_seq_cst) + 1; }

std::uint64_t tReaderEpochs::oldestReading() {
  // Ordered after the replacement of the snapshot (a sequentially consistent exchange) and
  // after advance(): a reader that loaded the old pointer announced before that load, so its
  // announcement is seen here.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sharedSlot().epoch.load(std::memory_order_seq_cst) != 0) return 0;
  std::uint64_t oldest = ~static_cast<std::uint64_t>(0);
  for (tSlot* s = gSlots.load(std::memory_order_acquire); s != nullptr; s = s->next) {
    const std::uint64_t announced = s->epoch.load(std::memory_order_seq_cst);
    if (announced != 0 && announced < oldest) oldest = announced;
  }
  return oldest;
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
