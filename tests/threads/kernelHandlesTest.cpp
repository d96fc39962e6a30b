// Kernel handles used from several threads at once: each call runs whole on its instance, and a
// call on a handle that is being released either completes before the release or does nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "config/configurationApi.h"

namespace {

// Rounds of each thread with a handle of its own; the others run until those are done.
constexpr int kRounds = 300;

TEST(KernelHandles, ThreadsUseTheirOwnAndAReleasedHandleSafely) {
  std::atomic<bool> stop{false};
  std::atomic<long> wrong{0};
  std::atomic<unsigned long> shared{0};
  std::vector<std::thread> threads;
  std::vector<std::thread> sharing;

  // Threads with handles of their own: configure the twin's assertions and read them back.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      const std::string category = " --category kernelThread" + std::to_string(t) + " ";
      for (int round = 0; round < kRounds; ++round) {
        const unsigned long handle = nTOVAL100::acquireInstance(t == 2 ? "kernel/trace" : "kernel/assert");
        if (handle == 0) {
          wrong.fetch_add(1);
          continue;
        }
        char text[4096];
        unsigned int needed = 0;
        if (t == 2) {
          nTOVAL100::configure(handle, "--prefixwidth 40");
          nTOVAL100::inquire(handle, text, sizeof text, &needed);
          if (needed == 0 || std::strstr(text, "--prefixwidth 40") == nullptr) wrong.fetch_add(1);
        } else {
          nTOVAL100::configure(handle, (category + "--checks off").c_str());
          nTOVAL100::inquire(handle, text, sizeof text, &needed);
          if (needed == 0 || needed > sizeof text ||
              std::strstr(text, (category + "--terminate off").c_str()) == nullptr) {
            wrong.fetch_add(1);
          }
        }
        nTOVAL100::releaseInstance(handle);
      }
    });
  }
  // One thread acquires and releases a handle that another one keeps asking.
  sharing.emplace_back([&] {
    for (int round = 0; round < kRounds || !stop.load(std::memory_order_relaxed); ++round) {
      const unsigned long handle = nTOVAL100::acquireInstance("kernel/assert");
      shared.store(handle);
      std::this_thread::yield();
      nTOVAL100::releaseInstance(handle);
    }
  });
  sharing.emplace_back([&] {
    for (int round = 0; round < kRounds || !stop.load(std::memory_order_relaxed); ++round) {
      char text[4096];
      std::memset(text, 'x', sizeof text);
      unsigned int needed = 7;
      nTOVAL100::inquire(shared.load(), text, sizeof text, &needed);
      // Either the whole answer arrived or nothing was touched.
      const bool untouched = needed == 7 && text[0] == 'x' && text[sizeof text - 1] == 'x';
      const bool answered = needed > 1 && std::strncmp(text, " --category ", 12) == 0;
      if (!untouched && !answered) wrong.fetch_add(1);
    }
  });

  for (std::thread& thread : threads) thread.join();
  stop = true;
  for (std::thread& thread : sharing) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
