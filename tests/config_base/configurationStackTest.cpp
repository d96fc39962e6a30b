// The stack of saved configuration texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/tConfigurationStack.h"
#include "moxuTesting.h"
#include "platform/moxMemory.h"

using nTOVAL100::tConfigurationStack;

namespace {

// Texts are allocated this way because ownership passes to the stack on push, and a popped text is
// released with _memDelete.
char* copyText(const char* text) {
  char* copy = static_cast<char*>(_memNewUsingCRT(std::strlen(text) + 1, 0, nullptr));
  std::strcpy(copy, text);
  return copy;
}

TEST(ConfigurationStack, LastInFirstOutAndGrowsByDoubling) {
  const long live = moxuTesting::liveBlockCount();
  {
    tConfigurationStack stack;
    int tags[5];
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(stack.push(copyText(std::to_string(i).c_str()), &tags[i]));
    EXPECT_EQ(stack.depth(), 5u);
    // Doubling from one entry gives 1, 2, 4, 8, so the fifth push brings the capacity to 8.
    EXPECT_EQ(stack.capacity(), 8u);
    for (int i = 4; i >= 0; --i) {
      char* text = nullptr;
      const void* tag = nullptr;
      ASSERT_TRUE(stack.pop(text, tag));
      EXPECT_EQ(std::string(text), std::to_string(i));
      // The tag comes back as the very address that was pushed; its target is never read here.
      EXPECT_EQ(tag, &tags[i]);
      _memDelete(text);
    }
    char* text = nullptr;
    const void* tag = nullptr;
    EXPECT_FALSE(stack.pop(text, tag));
    // Left unpopped so that the destructor has a text to free; the block count is compared after
    // the scope has ended.
    stack.push(copyText("left for the destructor"));
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

TEST(ConfigurationStack, FailedGrowthDropsThePushAndKeepsTheRest) {
  const long live = moxuTesting::liveBlockCount();
  {
    tConfigurationStack stack;
    ASSERT_TRUE(stack.push(copyText("kept")));
    // Copied before the fault is armed, so that the failing allocation is the stack's own growth.
    // The test never frees this text: a refused push must release it too, or the final block count
    // would differ.
    char* second = copyText("dropped");
    moxuTesting::failNthAllocation(1);  // the storage for two entries
    EXPECT_FALSE(stack.push(second));
    moxuTesting::resetAllocationFaults();
    EXPECT_TRUE(stack.hasFailed());
    EXPECT_EQ(stack.depth(), 1u);
    char* text = nullptr;
    const void* tag = nullptr;
    ASSERT_TRUE(stack.pop(text, tag));
    EXPECT_STREQ(text, "kept");
    _memDelete(text);
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

}  // namespace
