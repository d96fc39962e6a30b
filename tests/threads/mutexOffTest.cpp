// The process-wide trace with its default settings (mutex off) written by eight threads at once.
// The trace does not keep such threads apart, but every thread's text goes through a line of its
// own: each piece that reaches the destination stays within one line buffer, a line shorter than
// the buffer arrives whole, and the pieces of each thread, joined, are exactly its lines in order.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "trace/tTraceDestinationBase.h"
#include "trace/tTrace.h"
#include "writerLines.h"

using nTOVAL100::tTrace;

namespace {

constexpr int kWriters = 8;

// Which writer the calling thread is (-1: not one).
thread_local int tWriter = -1;

// Keeps the pieces each writer thread sends, and checks every piece as it arrives: at most 255
// characters, and either a full buffer or the end of a line.
class tPerThreadDestination final : public nTOVAL100::tTraceDestinationBase {
 public:
  using tTraceDestinationBase::put;
  iTraceDestination& put(const char* text, unsigned int length) override {
    const bool inBounds = length <= tTrace::kLineBufferSize - 1;
    // An empty piece follows a line that ended exactly with a full buffer.
    const bool whole = length == 0 || length == tTrace::kLineBufferSize - 1 || text[length - 1] == '\n';
    if (!inBounds || !whole) {
      std::lock_guard<std::mutex> lock(_faultLock);
      if (faults.size() < 5) faults.push_back(std::string(text, inBounds ? length : 300));
    }
    if (tWriter >= 0) {
      streams[tWriter].append(text, length);
      ++pieces[tWriter];
    } else {
      std::lock_guard<std::mutex> lock(_faultLock);
      others.append(text, length);
    }
    return *this;
  }
  // A name no option knows: a popped configuration keeps this destination.
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override {
    return inquireText(" --destination per-thread", buffer, size, needed);
  }
  const char* getDescription() const override { return "per-thread test destination"; }

  std::string streams[kWriters];
  long pieces[kWriters] = {};
  std::string others;
  std::vector<std::string> faults;

 private:
  std::mutex _faultLock;
};

// Runs write(t) on kWriters threads that start together.
template <typename tWrite>
void onWriters(tWrite write) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&, t] {
      tWriter = t;
      ++ready;
      while (ready.load() < kWriters) std::this_thread::yield();
      write(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Saves the trace's configuration and sends its lines to the test destination; restores both.
class MutexOff : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.pushConfiguration();
    trace.setDestination(destination);
    destination.others.clear();
    ASSERT_EQ(trace.mutexIsEnabled(), 0u);
  }
  void TearDown() override { trace.popConfiguration(); }

  tTrace& trace = tTrace::getInstance();
  tPerThreadDestination destination;
};

// Default settings: prefixed lines with two values from every writer at once.
TEST_F(MutexOff, LinesOfConcurrentWritersStayWithinTheirBuffers) {
  constexpr long kLines = 20000;
  onWriters([&](int t) {
    const std::string component = "comp" + std::to_string(t);
    for (long i = 0; i < kLines; ++i) {
      trace.putPrefix(component.c_str(), tSSVersion(), 1u, "r.cpp", 100u, tTrace::kTraceLine).put(i).put(1.5).endl();
    }
  });

  EXPECT_EQ(destination.faults, std::vector<std::string>());
  for (int t = 0; t < kWriters; ++t) {
    std::string prefix = "[comp" + std::to_string(t) + "--1--r.cpp";
    prefix += std::string(49 - prefix.size(), '-') + "] ";
    std::string expected;
    for (long i = 0; i < kLines; ++i) expected += prefix + std::to_string(i) + "1.5000000000000000e+00\n";
    EXPECT_EQ(destination.pieces[t], kLines) << "writer " << t;
    EXPECT_TRUE(destination.streams[t] == expected) << "writer " << t << " sent other text";
  }
}

// The writers of the stress test without the line lock: long lines (sent in pieces), rejected
// lines between them, and a thread that changes the prefix meanwhile (switches and widths only:
// the filter stays, so that the test shows the lines alone).
TEST_F(MutexOff, LongAndRejectedLinesWhileThePrefixIsConfigured) {
  constexpr long kLines = 3000;
  constexpr int kConfigurations = 300;
  const char* const texts[] = {
      "--threadid on --prefixwidth 40",
      "--timestamp on --truncation off",
      "--threadid off --prefixwidth 70 --timestamp off --truncation on",
      "--timedelta on --indent off --verbosity on --prefixwidth 20",
      "--indent on --filename off --timedelta off --verbosity off --filename on --prefixwidth 50",
  };
  std::atomic<int> done{0};
  std::thread configuring([&] {
    // At least kConfigurations steps, and on until the writers are done.
    for (int n = 0; n < kConfigurations || done.load() < kWriters; ++n) {
      trace.configure(texts[n % (sizeof texts / sizeof texts[0])]);
      if (n >= kConfigurations) std::this_thread::yield();
    }
  });
  onWriters([&](int t) {
    const std::string body = writerLines::bodyOf(t);
    for (long i = 0; i < kLines; ++i) writerLines::write(trace, t, i, body);
    ++done;
  });
  configuring.join();

  EXPECT_EQ(destination.faults, std::vector<std::string>());
  for (int t = 0; t < kWriters; ++t) {
    std::istringstream lines(destination.streams[t]);
    std::string line;
    long next = 0;
    while (std::getline(lines, line)) {
      const std::size_t close = line.find("] ");
      ASSERT_NE(close, std::string::npos) << "writer " << t << ": " << line;
      ASSERT_EQ(line.substr(close + 2), writerLines::textOf(t, next)) << "writer " << t;
      ++next;
    }
    EXPECT_EQ(next, kLines) << "writer " << t;
  }
}

}  // namespace
