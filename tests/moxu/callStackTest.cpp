// Call stacks: the captured addresses are the caller's own frames, the skipped ones left out.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/moxDiagnostics.h"

namespace {

constexpr unsigned int kDepth = 10;

struct tCapture {
  unsigned __int64 frames[kDepth + 1];
  unsigned int count;
  // Return addresses the chain's functions see: where inner() returns to in middle(), where
  // outer() returns to in the test.
  std::uintptr_t intoMiddle;
  std::uintptr_t intoTest;
};

// A known call chain outer -> middle -> inner; inner captures. None of them is inlined and none
// ends in a tail call, so every frame stays on the stack.
__attribute__((noinline)) void inner(tCapture& c, unsigned int skip) {
  c.intoMiddle = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  c.frames[kDepth] = 0xA5A5A5A5u;  // must survive: exactly kDepth frames are written
  c.count = _moxGetCallStack(kDepth, skip, c.frames);
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) void middle(tCapture& c, unsigned int skip) {
  inner(c, skip);
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) void outer(tCapture& c, unsigned int skip) {
  c.intoTest = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  middle(c, skip);
  asm volatile("" ::: "memory");
}

TEST(CallStack, FramesAreTheCallersInOrder) {
  tCapture c{};
  outer(c, 0);
  ASSERT_EQ(c.count, kDepth);  // the test runner's stack is deeper than the chain
  // Frame 0 is inside inner (just after its call), frame 1 where inner returns to in middle.
  const std::uintptr_t innerStart = reinterpret_cast<std::uintptr_t>(&inner);
  EXPECT_GT(c.frames[0], innerStart);
  EXPECT_LT(c.frames[0], innerStart + 4096);  // instrumented builds make inner long
  EXPECT_EQ(c.frames[1], c.intoMiddle);
  EXPECT_EQ(c.frames[3], c.intoTest);
  EXPECT_EQ(c.frames[kDepth], 0xA5A5A5A5u);
  for (unsigned int i = 0; i < kDepth; ++i) EXPECT_NE(c.frames[i], 0u) << i;

  // Skipping drops exactly the innermost frames.
  tCapture skipped{};
  outer(skipped, 1);
  ASSERT_EQ(skipped.count, kDepth);
  EXPECT_EQ(skipped.frames[0], skipped.intoMiddle);
  EXPECT_EQ(skipped.frames[1], c.frames[2]);  // the same place in outer
  EXPECT_EQ(skipped.frames[2], skipped.intoTest);
}

TEST(CallStack, ShallowerStackIsZeroFilled) {
  unsigned __int64 frames[kDepth];
  for (auto& f : frames) f = 0xFFu;
  // Far more frames skipped than any test stack has: nothing is kept, everything is zero.
  EXPECT_EQ(_moxGetCallStack(kDepth, 100000, frames), 0u);
  for (auto f : frames) EXPECT_EQ(f, 0u);
  EXPECT_EQ(_moxGetCallStack(0, 0, frames), 0u);
  EXPECT_EQ(_moxGetCallStack(kDepth, 0, nullptr), 0u);
}

}  // namespace
