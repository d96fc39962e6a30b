// Snapshots that configuration replaced while other threads may still be reading them.
#pragma once

#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

// A block that readers reach through one published pointer. Configuration builds a new block,
// publishes it whole and retires the one it replaced here; readers take no lock and hold a block
// only for the lookup in progress, so a retired block is freed once it has waited a grace period
// that no lookup lasts. What is kept is bounded by the configurations of one grace period.
class TOVALU_API tRetiredSnapshots {
 public:
  // Base of a retirable block; the owner fills in release, which frees the block.
  struct tRetirable {
    void (*release)(tRetirable* block) = nullptr;
    tRetirable* nextRetired = nullptr;
    std::int64_t retiredAt = 0;
  };

  // How long a retired block is kept, in milliseconds.
  static constexpr std::int64_t kGracePeriodMs = 1000;

  tRetiredSnapshots() = default;
  // Frees everything still kept: the owner is going away, so no reader is left.
  ~tRetiredSnapshots() { releaseAll(); }

  tRetiredSnapshots(const tRetiredSnapshots&) = delete;
  tRetiredSnapshots& operator=(const tRetiredSnapshots&) = delete;

  // Keeps block (null is ignored) and frees those whose grace period is over.
  void retire(tRetirable* block);
  // Frees every kept block at once.
  void releaseAll();
  // Number of blocks kept.
  unsigned int keptCount() const { return _kept; }

 private:
  // Unlinks and frees the oldest kept block (there is one).
  void _releaseOldest();

  // Oldest first, so that collecting stops at the first block still waiting.
  tRetirable* _oldest = nullptr;
  tRetirable* _newest = nullptr;
  unsigned int _kept = 0;
};

}  // namespace nTOVAL100
