// Snapshots that configuration replaced while other threads may still be reading them.
#pragma once

#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

// A block that readers reach through one published pointer. Configuration builds a new block,
// publishes it whole and retires the one it replaced here; readers take no lock and read the
// pointer inside a tReaderEpochs::tGuard. A retired block is freed once no reader that started
// before its replacement is still reading, however long that reader is paused; until then it is
// kept, and every retire frees all that no reader can hold any more.
class TOVALU_API tRetiredSnapshots {
 public:
  // Base of a retirable block; the owner fills in release, which frees the block.
  struct tRetirable {
    void (*release)(tRetirable* block) = nullptr;
    tRetirable* nextRetired = nullptr;
    std::uint64_t retiredEpoch = 0;
  };

  tRetiredSnapshots() = default;
  // Frees what no reader can hold any more. A block that a paused reader may still hold when
  // its owner goes is never freed under it: it joins the blocks of lists gone before, which
  // every list that goes later frees once no reader can hold them.
  ~tRetiredSnapshots();

  tRetiredSnapshots(const tRetiredSnapshots&) = delete;
  tRetiredSnapshots& operator=(const tRetiredSnapshots&) = delete;

  // Keeps block (null is ignored), which the caller has just unpublished, and frees those that
  // no reader can hold any more.
  void retire(tRetirable* block);
  // Frees the kept blocks that no reader can hold any more.
  void collect();
  // Number of blocks kept.
  unsigned int keptCount() const { return _kept; }

 private:
  // Unlinks and frees the oldest kept block (there is one).
  void _releaseOldest();

  // Oldest first: their epochs grow along the list, so collecting stops at the first block a
  // reader may still hold. The list has a single writer at a time (the owner's configuration,
  // serialised by the owner's lock); readers never see it, only the pointer published before.
  tRetirable* _oldest = nullptr;
  tRetirable* _newest = nullptr;
  unsigned int _kept = 0;
};

}  // namespace nTOVAL100
