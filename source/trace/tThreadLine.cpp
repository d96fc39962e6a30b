#include "tThreadLine.h"

#include <atomic>

#include "../platform/moxDiagnostics.h"

namespace nTOVAL100 {

namespace {

// The thread's lines, one per trace it is writing a line on; zero (unused) until first taken.
thread_local tThreadLine tSlots[tThreadLine::kSlots];
// The slot given up next when every slot holds an unfinished line.
thread_local unsigned int tNextGivenUp = 0;
// The line of last resort: a nested line when no slot is free (its text is dropped), and a line
// when every slot holds a nested line or one it interrupted. tOverflowDepth counts the lines
// begun inside it while it is in use for a nested line.
thread_local tThreadLine tOverflow;
thread_local unsigned int tOverflowDepth = 0;
#if !TOVALU_INLINE_THREAD_LINE
thread_local tThreadLine* tCurrent = nullptr;
#endif

std::atomic<std::uint64_t> gOwners{0};
#if TOVALU_INLINE_THREAD_LINE
// Owner 0: no trace's line.
tThreadLine gNoLine{};
#endif
std::atomic<bool> gGivenUpSaid{false};
std::atomic<bool> gNestedDroppedSaid{false};

// Keeps the compiler from moving the stores of the thread's lines across this point: a signal
// handler on the same thread must find every slot whole.
inline void ordered() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// A slot that may be given up: neither a nested line nor one that a nested line interrupted.
bool mayBeGivenUp(const tThreadLine& slot, std::uint64_t hidden) {
  return (slot.owner & hidden) == 0 && slot.open != tThreadLine::kNested;
}

}  // namespace

#if TOVALU_INLINE_THREAD_LINE
__thread tThreadLine* tThreadLine::_current __attribute__((tls_model("initial-exec"))) = &gNoLine;
#endif

std::uint64_t tThreadLine::newOwner() { return gOwners.fetch_add(1, std::memory_order_relaxed) + 1; }

tThreadLine& tThreadLine::find(std::uint64_t owner) {
#if TOVALU_INLINE_THREAD_LINE
  tThreadLine*& current = _current;
#else
  tThreadLine*& current = tCurrent;
  if (current != nullptr && current->owner == owner) return *current;
#endif
  tThreadLine* idle = nullptr;
  for (tThreadLine& slot : tSlots) {
    if (slot.owner == owner) {
      current = &slot;
      return slot;
    }
    if (idle == nullptr && slot.isIdle()) idle = &slot;
  }
  if (idle == nullptr) {
    // Unfinished lines on more traces than there are slots: the oldest choice gives way, unless
    // it belongs to a chain of nested lines.
    for (unsigned int n = 0; n < kSlots && idle == nullptr; ++n) {
      tThreadLine& slot = tSlots[tNextGivenUp];
      tNextGivenUp = (tNextGivenUp + 1) % kSlots;
      if (mayBeGivenUp(slot, kHidden)) idle = &slot;
    }
    if (idle == nullptr) idle = &tOverflow;
    if (!gGivenUpSaid.exchange(true, std::memory_order_relaxed)) {
      ssprintf("tovalu: a thread left unfinished lines on more than %u traces; the text of one was dropped\n", kSlots);
    }
  }
  idle->take(owner);
  current = idle;
  return *idle;
}

void tThreadLine::take(std::uint64_t newOwner) {
  position = text;
  suppressed = 0;
  open = kClosed;
  nesting = 0;
  locking = 0;
  interrupted = nullptr;
  text[kSize - 1] = '\0';
  ordered();
  owner = newOwner;
}

tThreadLine& tThreadLine::beginNested(tThreadLine& line) {
#if TOVALU_INLINE_THREAD_LINE
  tThreadLine*& current = _current;
#else
  tThreadLine*& current = tCurrent;
#endif
  const std::uint64_t owner = line.owner;
  tThreadLine* nested = nullptr;
  for (tThreadLine& slot : tSlots) {
    if (&slot != &line && slot.isIdle()) {
      nested = &slot;
      break;
    }
  }
  std::uint32_t dropped = 0;
  if (nested == nullptr) {
    if (tOverflow.open != kClosed) {
      // Already the nested line of last resort: lines begun inside it go with it.
      if (&line == &tOverflow) {
        ++tOverflowDepth;
        return tOverflow;
      }
      // It serves another chain: the line continues the one it interrupted.
      return line;
    }
    nested = &tOverflow;
    dropped = 1;
    if (!gNestedDroppedSaid.exchange(true, std::memory_order_relaxed)) {
      ssprintf("tovalu: a thread began lines inside unfinished lines beyond its %u line slots; "
               "the text of the innermost was dropped\n",
               kSlots);
    }
  }
  // Made whole before anything finds it; then the interrupted line is hidden and the nested one
  // becomes the thread's line of the trace.
  nested->position = nested->text;
  nested->suppressed = dropped;
  nested->nesting = line.nesting;
  nested->locking = 0;
  nested->interrupted = &line;
  nested->text[kSize - 1] = '\0';
  nested->open = kNested;
  ordered();
  nested->owner = owner;
  ordered();
  line.owner = owner | kHidden;
  ordered();
  current = nested;
  return *nested;
}

void tThreadLine::endNested(tThreadLine& nested) {
#if TOVALU_INLINE_THREAD_LINE
  tThreadLine*& current = _current;
#else
  tThreadLine*& current = tCurrent;
#endif
  if (&nested == &tOverflow && tOverflowDepth > 0) {
    --tOverflowDepth;
    return;
  }
  tThreadLine& line = *nested.interrupted;
  // The thread's blocks are the same inside and outside the nested line.
  line.nesting = nested.nesting;
  ordered();
  line.owner = nested.owner;
  ordered();
  current = &line;
  ordered();
  nested.position = nested.text;
  nested.suppressed = 0;
  nested.nesting = 0;
  nested.locking = 0;
  nested.interrupted = nullptr;
  ordered();
  nested.open = kClosed;
  ordered();
  nested.owner = 0;
}

void tThreadLine::release(std::uint64_t owner) {
  for (tThreadLine& slot : tSlots) {
    if ((slot.owner & ~kHidden) == owner) {
      slot.open = kClosed;
      slot.owner = 0;
    }
  }
  if ((tOverflow.owner & ~kHidden) == owner) {
    tOverflow.open = kClosed;
    tOverflow.owner = 0;
    tOverflowDepth = 0;
  }
}

}  // namespace nTOVAL100
