#include "tRetiredSnapshots.h"

#include <chrono>

namespace nTOVAL100 {

namespace {
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void tRetiredSnapshots::_releaseOldest() {
  tRetirable* const done = _oldest;
  _oldest = done->nextRetired;
  if (_oldest == nullptr) _newest = nullptr;
  --_kept;
  done->release(done);
}

void tRetiredSnapshots::retire(tRetirable* block) {
  const std::int64_t now = nowMs();
  while (_oldest != nullptr && now - _oldest->retiredAt >= kGracePeriodMs) _releaseOldest();
  if (block == nullptr) return;
  block->retiredAt = now;
  block->nextRetired = nullptr;
  if (_newest != nullptr) _newest->nextRetired = block;
  else _oldest = block;
  _newest = block;
  ++_kept;
}

void tRetiredSnapshots::releaseAll() {
  while (_oldest != nullptr) _releaseOldest();
}

}  // namespace nTOVAL100
