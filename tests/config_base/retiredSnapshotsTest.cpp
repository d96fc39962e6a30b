// Replaced snapshots are kept for their grace period and freed once, whatever way they go.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "config/tRetiredSnapshots.h"

using nTOVAL100::tRetiredSnapshots;

namespace {

struct tCounted : tRetiredSnapshots::tRetirable {
  tCounted() {
    release = [](tRetirable* block) { ++static_cast<tCounted*>(block)->releases; };
  }
  int releases = 0;
};

TEST(RetiredSnapshots, KeptForTheGracePeriodThenFreedOnce) {
  tCounted first, second, third;
  {
    tRetiredSnapshots retired;
    retired.retire(&first);
    retired.retire(nullptr);
    retired.retire(&second);
    // Just replaced: a reader on another thread may still hold them.
    EXPECT_EQ(first.releases + second.releases, 0);
    EXPECT_EQ(retired.keptCount(), 2u);

    std::this_thread::sleep_for(std::chrono::milliseconds(tRetiredSnapshots::kGracePeriodMs + 50));
    retired.retire(&third);  // collects what has waited long enough
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.releases, 1);
    EXPECT_EQ(third.releases, 0);
    EXPECT_EQ(retired.keptCount(), 1u);
  }
  // The owner's end frees the rest.
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(second.releases, 1);
  EXPECT_EQ(third.releases, 1);
}

}  // namespace
