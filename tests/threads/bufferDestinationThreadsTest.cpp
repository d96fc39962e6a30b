// A buffer destination filled by eight threads at once with the trace's default settings (no line
// lock), round after round until it is full: no byte around the buffer changes, the index stays
// within it, its last byte stays NUL, and the buffer reads as whole lines of the writers, each
// writer's in order, up to one cut line at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tCTFTraceDestination;
using nTOVAL100::tTrace;

namespace {

constexpr int kWriters = 8;
constexpr long kSize = 2000;
constexpr long kGuard = 512;
constexpr char kGuardByte = '\x5A';
constexpr char kUnwritten = '.';

// The line writer t sends as its number i, as the default prefix lays it out.
std::string expectedLine(int t, long i) {
  std::string line = "[w" + std::to_string(t) + "--7--threads.cpp";
  line += std::string(49 - line.size(), '-') + "] ";
  return line + "T" + std::to_string(t) + " L" + std::to_string(i) + " " +
         std::string(10 + 9 * t, static_cast<char>('a' + t)) + "\n";
}

// Checks one round's buffer; returns the number of whole lines in it.
long checkRound(const std::vector<char>& memory, long index, int round) {
  const char* const buffer = memory.data() + kGuard;
  for (long i = 0; i < kGuard; ++i) {
    if (memory[i] != kGuardByte || memory[kGuard + kSize + i] != kGuardByte) {
      ADD_FAILURE() << "round " << round << ": a guard byte changed";
      return 0;
    }
  }
  EXPECT_GE(index, 0) << "round " << round;
  EXPECT_LE(index, kSize - 1) << "round " << round;
  EXPECT_EQ(buffer[kSize - 1], '\0') << "round " << round;
  if (index < 0 || index > kSize - 1) return 0;
  // The text up to the index, and the NUL right after it.
  EXPECT_EQ(std::memchr(buffer, '\0', static_cast<std::size_t>(index)), nullptr) << "round " << round;
  EXPECT_EQ(buffer[index], '\0') << "round " << round;

  long next[kWriters] = {};
  long whole = 0;
  const std::string text(buffer, static_cast<std::size_t>(index));
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      // Only the last write may be cut, where the buffer ends.
      EXPECT_EQ(index, kSize - 1) << "round " << round << ": a cut line before the end: " << text.substr(at);
      break;
    }
    const std::string line = text.substr(at, end + 1 - at);
    at = end + 1;
    const int t = line.size() > 2 ? line[2] - '0' : -1;
    if (t < 0 || t >= kWriters || line != expectedLine(t, next[t])) {
      ADD_FAILURE() << "round " << round << ": not a line of a writer in its order: " << line;
      return whole;
    }
    ++next[t];
    ++whole;
  }
  return whole;
}

TEST(BufferDestinationThreads, ConcurrentLinesStayInsideTheBuffer) {
  constexpr int kRounds = 300;
  constexpr long kLines = 40;  // per writer and round: several times what the buffer holds
  tTrace& trace = tTrace::getInstance();
  trace.pushConfiguration();
  ASSERT_EQ(trace.mutexIsEnabled(), 0u);

  std::vector<char> memory(static_cast<std::size_t>(kGuard + kSize + kGuard), kGuardByte);
  long index = 0;
  {
    tCTFTraceDestination destination(memory.data() + kGuard, index, kSize, nullptr);
    trace.setDestination(destination);
    long fullRounds = 0;
    for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) {
      std::memset(memory.data() + kGuard, kUnwritten, static_cast<std::size_t>(kSize - 1));
      index = 0;
      std::atomic<int> ready{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < kWriters; ++t) {
        threads.emplace_back([&, t] {
          const std::string component = "w" + std::to_string(t);
          const std::string body(10 + 9 * t, static_cast<char>('a' + t));
          ++ready;
          while (ready.load() < kWriters) std::this_thread::yield();
          for (long i = 0; i < kLines; ++i) {
            trace.putPrefix(component.c_str(), tSSVersion(), 7u, "threads.cpp", 100u, tTrace::kTraceLine)
                .put("T")
                .put(static_cast<long>(t))
                .put(" L")
                .put(i)
                .put(" ")
                .put(body.c_str())
                .endl();
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      if (checkRound(memory, index, round) > 0 && index == kSize - 1) ++fullRounds;
    }
    EXPECT_GT(fullRounds, 0);
    // Back to the debugger before the destination goes (its switching message lands in the buffer).
    trace.popConfiguration();
  }
  for (long i = 0; i < kGuard; ++i) {
    ASSERT_EQ(memory[i], kGuardByte);
    ASSERT_EQ(memory[kGuard + kSize + i], kGuardByte);
  }
}

}  // namespace
