#include "tRetiredSnapshots.h"

#include "internal/tNeverDestroyed.h"
#include "internal/tReaderEpochs.h"
#include "tLock.h"

namespace nTOVAL100 {

namespace {

// The blocks of lists that went while a reader might still hold them (a scratch configuration
// destroyed while other threads trace). Lists go on any thread, so the blocks have a lock.
struct tOrphans {
  tLock lock;
  tRetiredSnapshots::tRetirable* chain TOVALU_GUARDED_BY(lock) = nullptr;
};
tNeverDestroyed<tOrphans> gOrphans;

}  // namespace

tRetiredSnapshots::~tRetiredSnapshots() {
  collect();
  tOrphans& orphans = gOrphans.get();
  const tLock::tHold hold(orphans.lock);
  if (orphans.chain == nullptr && _oldest == nullptr) return;
  // The orphans come from several lists, so their epochs are in no order: each is looked at.
  const std::uint64_t oldestReading = tReaderEpochs::oldestReading();
  for (tRetirable** link = &orphans.chain; *link != nullptr;) {
    tRetirable* const block = *link;
    if (block->retiredEpoch <= oldestReading) {
      *link = block->nextRetired;
      block->release(block);
    } else {
      link = &block->nextRetired;
    }
  }
  if (_oldest != nullptr) {
    _newest->nextRetired = orphans.chain;
    orphans.chain = _oldest;
    _oldest = _newest = nullptr;
    _kept = 0;
  }
}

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
