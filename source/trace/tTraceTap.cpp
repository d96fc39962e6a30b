#include "tTraceTap.h"

#include "../support/internal/tReaderEpochs.h"
#include "tTailBuffer.h"

namespace nTOVAL100 {

constexpr unsigned int tTraceTap::kMaxTails;

tTraceTap::tTraceTap() {
  for (std::atomic<tTailBuffer*>& tail : _tails) tail.store(nullptr, std::memory_order_relaxed);
}

tTraceTap::~tTraceTap() {
  // The trace goes away: nothing writes through it any more, but a writer may be paused inside.
  for (std::atomic<tTailBuffer*>& tail : _tails) {
    tTailBuffer* const buffer = tail.exchange(nullptr, std::memory_order_seq_cst);
    if (buffer != nullptr) _retired.retire(buffer);
  }
}

void tTraceTap::_offer(const char* text, std::size_t length) {
  // The announcement keeps every buffer loaded under it from being freed until it ends. It nests
  // in the one around the destination's put, which already made the thread's slot where it may.
  const tReaderEpochs::tGuard guard(tReaderEpochs::kNoClaim);
  for (const std::atomic<tTailBuffer*>& tail : _tails) {
    tTailBuffer* const buffer = guard.read(tail);
    if (buffer != nullptr) buffer->put(text, length);
  }
}

tTailBuffer* tTraceTap::attach() {
  const tLock::tHold hold(_lock);
  _retired.collect();
  for (std::atomic<tTailBuffer*>& tail : _tails) {
    if (tail.load(std::memory_order_relaxed) != nullptr) continue;
    tTailBuffer* const buffer = tTailBuffer::create();
    if (buffer == nullptr) return nullptr;
    tail.store(buffer, std::memory_order_release);
    _attached.fetch_add(1, std::memory_order_relaxed);
    return buffer;
  }
  return nullptr;
}

void tTraceTap::detach(tTailBuffer* buffer) {
  if (buffer == nullptr) return;
  const tLock::tHold hold(_lock);
  for (std::atomic<tTailBuffer*>& tail : _tails) {
    if (tail.load(std::memory_order_relaxed) != buffer) continue;
    // Sequentially consistent, as the writers' announcements are (see tReaderEpochs).
    tail.store(nullptr, std::memory_order_seq_cst);
    _attached.fetch_sub(1, std::memory_order_relaxed);
    _retired.retire(buffer);
    return;
  }
}

}  // namespace nTOVAL100
