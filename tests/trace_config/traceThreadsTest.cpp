// With the mutex switch on, lines written by several threads at once arrive whole.
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "trace/tTraceDestinationBase.h"
#include "trace/tTrace.h"

using nTOVAL100::tTrace;

namespace {

// Collects everything written. Its own lock only keeps the test's bookkeeping sound; whole lines
// come from the trace's lock.
class tCollectingDestination : public nTOVAL100::tTraceDestinationBase {
 public:
  iTraceDestination& put(const char* text, unsigned int length) override {
    std::lock_guard<std::mutex> guard(_guard);
    _text.append(text, length);
    return *this;
  }
  using tTraceDestinationBase::put;
  const char* getDescription() const override { return "collecting destination"; }
  std::string text() {
    std::lock_guard<std::mutex> guard(_guard);
    return _text;
  }

 private:
  std::mutex _guard;
  std::string _text;
};

// Each thread writes lines filled with its own letter and numbered from 0, so a piece from another
// thread, a lost line or a swapped one shows when the collected text is taken apart.
TEST(TraceThreads, EveryPrefixedLineArrivesWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 150;
  tCollectingDestination destination;
  tTrace trace;
  trace.setDestination(destination);
  trace.configure("--mutex on --threadid on --prefixwidth 30");

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop changes it while threads run. The trace is
    // shared by reference and outlives them, since they are joined below.
    threads.emplace_back([&trace, t] {
      // Longer than one chunk, so a line reaches the destination in several writes.
      const std::string body(300, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        const std::string tag = "T" + std::to_string(t) + " L" + std::to_string(i) + " ";
        // Verbosity 100 just meets the start-up filter "verbosity>=100"; at 99 no line would
        // arrive. One line spans the calls from here to endl(), so locking single calls would not
        // keep it whole.
        trace.putPrefix("comp", tSSVersion(), static_cast<unsigned int>(i), "file.cpp", 100, tTrace::kTraceLine);
        trace.put(tag.c_str()).put(body.c_str()).put(" end").endl();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  trace.disableMutex();

  std::istringstream lines(destination.text());
  std::string line;
  int next[kThreads] = {};
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    const std::size_t tagAt = line.find("] T");
    ASSERT_NE(tagAt, std::string::npos) << line;
    // In "] T2 L7 " the digit is three characters after the bracket. One digit is read, so
    // kThreads may not exceed 10; the assertions below guard the index into next.
    const int t = line[tagAt + 3] - '0';
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    // Threads may interleave line by line, but the lines of one thread must come in the order
    // written.
    const std::string tag = "] T" + std::to_string(t) + " L" + std::to_string(next[t]) + " ";
    EXPECT_EQ(line.compare(tagAt, tag.size(), tag), 0) << line;
    EXPECT_EQ(line.substr(tagAt + tag.size()), std::string(300, static_cast<char>('a' + t)) + " end") << line;
    ++next[t];
  }
  EXPECT_EQ(count, kThreads * kLines);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

}  // namespace
