// Memory of the platform stand-in and its fault injection.
#include <gtest/gtest.h>

#include <cstdint>

#include "moxuTesting.h"
#include "platform/moxMemory.h"

namespace {

// Counts are compared with a starting value, so blocks that other code still holds do not matter.
// The block obtained through the reference is released with _memDelete too, and deleting null
// leaves the count alone.
TEST(Memory, AlignedBlocksAndLiveCount) {
  const long live = moxuTesting::liveBlockCount();
  void* a = _memNewUsingCRT(3, 0, nullptr);
  tMemBlockReferenceBase reference;
  void* b = reference.allocate(100, 0, nullptr, 0, 64);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
  EXPECT_EQ(reference.getPointer(nullptr), b);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live + 2);
  _memDelete(a);
  _memDelete(b);
  _memDelete(nullptr);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

TEST(Memory, FaultInjection) {
  long status = 0;
  // Only the second request fails. The third succeeds without clearing the status, which therefore
  // still shows the error at the end.
  moxuTesting::failNthAllocation(2);
  void* first = _memNewUsingCRT(8, 0, &status);
  void* second = _memNewUsingCRT(8, 0, &status);
  void* third = _memNewUsingCRT(8, 0, &status);
  moxuTesting::resetAllocationFaults();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(status, kMoxStatusMemoryNotAvailable);

  // A status that already holds an error keeps it.
  status = -7;
  // With 0 every following request fails, through either interface, until the reset.
  moxuTesting::failAllocationsAfter(0);
  EXPECT_EQ(_memNewUsingCRT(8, 0, &status), nullptr);
  tMemBlockReferenceBase reference;
  EXPECT_EQ(reference.allocate(8, 0, nullptr, 0, 16), nullptr);
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(status, -7);
  _memDelete(first);
  _memDelete(third);
}

TEST(Memory, HugeRequestsFail) {
  long status = 0;
  // Five below the wrap-around point: adding 16 bytes of overhead, for example, would wrap to 11
  // and look like a small request.
  EXPECT_EQ(_memNewUsingCRT(~std::size_t{0} - 4, 0, &status), nullptr);
  EXPECT_EQ(status, kMoxStatusMemoryNotAvailable);
}

}  // namespace
