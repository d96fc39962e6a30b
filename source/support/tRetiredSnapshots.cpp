#include "tRetiredSnapshots.h"

#include "internal/tReaderEpochs.h"

namespace nTOVAL100 {

void tRetiredSnapshots::_releaseOldest() {
  tRetirable* const done = _oldest;
  _oldest = done->nextRetired;
  if (_oldest == nullptr) _newest = nullptr;
  --_kept;
  done->release(done);
}

void tRetiredSnapshots::retire(tRetirable* block) {
  if (block != nullptr) {
    // Readers that announce this epoch or a later one load the pointer after it was replaced.
    block->retiredEpoch = tReaderEpochs::advance();
    block->nextRetired = nullptr;
    if (_newest != nullptr) _newest->nextRetired = block;
    else _oldest = block;
    _newest = block;
    ++_kept;
  }
  collect();
}

void tRetiredSnapshots::collect() {
  if (_oldest == nullptr) return;
  const std::uint64_t oldestReading = tReaderEpochs::oldestReading();
  while (_oldest != nullptr && _oldest->retiredEpoch <= oldestReading) _releaseOldest();
}

}  // namespace nTOVAL100
