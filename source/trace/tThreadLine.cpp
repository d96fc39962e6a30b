#include "tThreadLine.h"

#include <atomic>

#include "../platform/moxDiagnostics.h"

namespace nTOVAL100 {

namespace {

// The thread's lines, one per trace it is writing a line on; zero (unused) until first taken.
thread_local tThreadLine tSlots[tThreadLine::kSlots];
// The slot given up next when every slot holds an unfinished line.
thread_local unsigned int tNextGivenUp = 0;
#if !TOVALU_INLINE_THREAD_LINE
thread_local tThreadLine* tCurrent = nullptr;
#endif

std::atomic<std::uint64_t> gOwners{0};
#if TOVALU_INLINE_THREAD_LINE
// Owner 0: no trace's line.
tThreadLine gNoLine{};
#endif
std::atomic<bool> gGivenUpSaid{false};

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
    // Unfinished lines on more traces than there are slots: the oldest choice gives way.
    idle = &tSlots[tNextGivenUp];
    tNextGivenUp = (tNextGivenUp + 1) % kSlots;
    if (!gGivenUpSaid.exchange(true, std::memory_order_relaxed)) {
      ssprintf("tovalu: a thread left unfinished lines on more than %u traces; the text of one was dropped\n",
               kSlots);
    }
  }
  idle->owner = owner;
  idle->position = idle->text;
  idle->suppressed = 0;
  idle->text[kSize - 1] = '\0';
  current = idle;
  return *idle;
}

void tThreadLine::release(std::uint64_t owner) {
  for (tThreadLine& slot : tSlots) {
    if (slot.owner == owner) slot.owner = 0;
  }
}

}  // namespace nTOVAL100
