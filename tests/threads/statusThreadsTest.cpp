// Statuses set on threads that then end: the call stack is captured on each thread, and the
// threads end cleanly (also under ThreadSanitizer, whose hooks run when a thread's storage goes).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "status/tStatus2.h"
#include "status/tStatus2Implementation.h"

using nTOVAL100::tStatus2;

namespace {

TEST(StatusThreads, ThreadsThatSetStatusesCaptureTheirStacksAndEnd) {
  constexpr int kRounds = 4;
  constexpr int kThreads = 8;
  std::atomic<int> captured{0};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&captured, t] {
        tStatus2 status;
        status.setCode(-1000 - t, "tovalu", "tests/threads/statusThreadsTest", 30);
        const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
        if (implementation != nullptr && status.getCode() == -1000 - t && implementation->getStackTrace()[0] != 0) {
          captured.fetch_add(1, std::memory_order_relaxed);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(captured.load(), kRounds * kThreads);
}

}  // namespace
