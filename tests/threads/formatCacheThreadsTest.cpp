// The putf format cache under threads that look up and keep formats at the same time: more
// formats than the cache holds, in a different order on each thread. Every program found formats
// what reading the format formats, and the cache never holds more than its entries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "trace/tFormatCache.h"
#include "trace/tFormatEngine.h"

using nTOVAL100::tFormatCache;
using nTOVAL100::tFormatEngine;
using nTOVAL100::tFormatProgram;

namespace {

int formatted(char* out, unsigned int size, const tFormatProgram* program, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  tFormatEngine::tTextFacts facts;
  const int n = program != nullptr ? tFormatEngine::format(out, size, *program, format, arguments, facts)
                                   : tFormatEngine::format(out, size, format, arguments, facts);
  va_end(arguments);
  return n;
}

TEST(FormatCacheThreads, ThreadsKeepingAndFindingFormatsAtOnce) {
  constexpr std::size_t kHeldAtMost = tFormatCache::kEntries;
  constexpr std::size_t kFormats = kHeldAtMost + 40;
  constexpr unsigned kThreads = 8;
  // The formats live as long as the process: the cache keeps their addresses.
  static std::vector<std::string> formats;
  for (std::size_t i = 0; i < kFormats; ++i) formats.push_back("cache " + std::to_string(i) + ": %d|%5x|%-4u.");

  std::atomic<unsigned> ready{0};
  std::atomic<unsigned> wrong{0};
  std::atomic<unsigned> found{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (unsigned round = 0; round < 50; ++round) {
        for (std::size_t k = 0; k < kFormats; ++k) {
          const std::string& format = formats[(k * (2 * t + 1) + round) % kFormats];
          const tFormatProgram* program = tFormatCache::find(format.c_str());
          if (program != nullptr) ++found;
          char viaCache[128];
          char read[128];
          const int a = formatted(viaCache, sizeof viaCache, program, format.c_str(), -static_cast<int>(k), 0xAB, 7u);
          const int b = formatted(read, sizeof read, nullptr, format.c_str(), -static_cast<int>(k), 0xAB, 7u);
          if (a != b || std::string(viaCache) != read) ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_GT(found.load(), 0u);

  // At most kEntries of the formats are held, and each held one is found again by its address.
  std::size_t held = 0;
  for (const std::string& format : formats) held += tFormatCache::find(format.c_str()) != nullptr;
  EXPECT_GT(held, 0u);
  EXPECT_LE(held, kHeldAtMost);
}

}  // namespace
