// Call stacks: return addresses from the caller's frame outwards, skipped frames left out, the rest
// of the array zeroed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/moxDiagnostics.h"

// Sanitizers intercept the C library's backtrace and add a frame of their own first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define CALL_STACK_INTERCEPTED 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#    define CALL_STACK_INTERCEPTED 1
#  endif
#endif

namespace {

struct tCapture {
  unsigned int count = 0;
  std::vector<unsigned __int64> addresses;
};

// One call site for every capture, so the frames outside it are the same each time.
__attribute__((noinline)) tCapture captureFromHere(unsigned int size, unsigned int skip) {
  tCapture capture;
  capture.addresses.assign(size, 0xDEADull);
  capture.count = _moxGetCallStack(size, skip, capture.addresses.data());
  return capture;
}

TEST(CallStack, SkipDropsInnerFramesAndTheRestIsZeroed) {
  std::vector<tCapture> captures;
  for (unsigned int skip : {0u, 1u, 2u}) captures.push_back(captureFromHere(10, skip));
  const tCapture& whole = captures[0];
  ASSERT_GE(whole.count, 3u);
  EXPECT_LE(whole.count, 10u);
  for (unsigned int i = 0; i < 10; ++i) EXPECT_EQ(whole.addresses[i] == 0, i >= whole.count) << i;
  // The first frame is the caller's: a return address inside captureFromHere.
#if !defined(CALL_STACK_INTERCEPTED)
  const auto caller = reinterpret_cast<std::uintptr_t>(&captureFromHere);
  EXPECT_GT(whole.addresses[0], caller);
  EXPECT_LT(whole.addresses[0], caller + 4096);
#endif
  for (unsigned int skip = 1; skip < captures.size(); ++skip) {
    const tCapture& skipped = captures[skip];
    EXPECT_GE(skipped.count, whole.count - skip) << skip;
    for (unsigned int i = 0; i + skip < whole.count; ++i) {
      EXPECT_EQ(skipped.addresses[i], whole.addresses[i + skip]) << "skip " << skip << ", frame " << i;
    }
  }

  const tCapture few = captureFromHere(2, 0);
  EXPECT_EQ(few.count, 2u);
  EXPECT_EQ(few.addresses[0], whole.addresses[0]);
  EXPECT_EQ(_moxGetCallStack(0, 0, nullptr), 0u);
}

}  // namespace
