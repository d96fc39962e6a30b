// Packed version values of the platform stand-in.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/tSSVersion.h"

namespace {

TEST(Version, PacksAndUnpacks) {
  const tSSVersion fromFields(26, 3, 0, tSSVersion::kFinal, 213);
  // Major takes 8 bits, minor and update 4 each, phase 2 and build 14: 26 is 0x1A, then 3 and 0,
  // and phase 3 shifted by 14 plus 213 gives 0xC0D5.
  EXPECT_EQ(fromFields.getPacked(), 0x1A30C0D5u);
  const tSSVersion fromPacked(0x1A30C0D5u);
  EXPECT_EQ(fromPacked.getMajor(), 26u);
  EXPECT_EQ(fromPacked.getMinor(), 3u);
  EXPECT_EQ(fromPacked.getUpdate(), 0u);
  EXPECT_EQ(fromPacked.getPhase(), 3u);
  EXPECT_EQ(fromPacked.getBuild(), 213u);
  EXPECT_EQ(tSSVersion(1, 0, 0, 1, 7, 0).getPacked(), 0x01004007u);
  // Fields wider than their bits are cut to them.
  EXPECT_EQ(tSSVersion(0x1FF, 0x1F, 0x1F, 7, 0x7FFF).getPacked(), 0xFFFFFFFFu);
}

TEST(Version, Text) {
  char text[tSSVersion::kTextSize];
  EXPECT_STREQ(tSSVersion(0x1A30C0D5u).toString(text), "26.3.0f213");
  EXPECT_STREQ(tSSVersion(1, 0, 0, 0, 7).toString(text), "1.0.0d7");
  EXPECT_STREQ(tSSVersion(0xFFFFFFFFu).toString(text), "255.15.15f16383");

  char small[5];
  std::memset(small, '#', sizeof small);
  // The result is the full text length, 10 for "26.3.0f213", even though only four characters and
  // the terminator fit.
  EXPECT_EQ(tSSVersion(0x1A30C0D5u).toStringInterface(small, sizeof small), 10u);
  EXPECT_STREQ(small, "26.3");
}

// The first argument is the highest accepted version, the second the lowest; the range must
// overlap oldest to current, ends included.
TEST(Version, CheckRanges) {
  const tSSVersion current(26, 3, 0, 3, 213), oldest(1, 0, 0, 1, 7);
  EXPECT_EQ(tSSVersion::check(tSSVersion(30, 0, 0, 3, 0), tSSVersion(20, 0, 0, 3, 0), current, oldest), 0);
  EXPECT_EQ(tSSVersion::check(tSSVersion(1, 0, 0, 1, 7), tSSVersion(1, 0, 0, 1, 7), current, oldest), 0);
  // The lowest accepted version, 27.0, lies above current 26.3.
  EXPECT_EQ(tSSVersion::check(tSSVersion(40, 0, 0, 3, 0), tSSVersion(27, 0, 0, 3, 0), current, oldest),
            kVersionStatusTooOld);
  // The highest accepted version, 0.9, lies below oldest 1.0.
  EXPECT_EQ(tSSVersion::check(tSSVersion(0, 9, 0, 3, 0), tSSVersion(0, 1, 0, 3, 0), current, oldest),
            kVersionStatusTooNew);
  // Highest 1.0 is below lowest 2.0. It is also below oldest, yet the reversed range is what gets
  // reported.
  EXPECT_EQ(tSSVersion::check(tSSVersion(1, 0, 0, 0, 0), tSSVersion(2, 0, 0, 0, 0), current, oldest),
            kVersionStatusBadRange);
}

}  // namespace
