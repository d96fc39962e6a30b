// Buffer destinations made, installed and deleted by one thread while four others trace with the
// default settings (no line lock): once a destination's destructor, or a switch away from it, has
// returned, no line writes into it any more, so its owner may free it and its buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "trace/tCTFTraceDestination.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tCTFTraceDestination;
using nTOVAL100::tTrace;

namespace {

constexpr int kWriters = 4;
constexpr int kRounds = 2000;
constexpr long kSize = 4096;

// The buffer and index of one round; kept to the end of the test, so that a late write into
// them shows as an index that moved after the destination went.
struct tRound {
  std::unique_ptr<char[]> buffer{new char[kSize]()};
  long index = 0;
  long indexWhenGone = -1;
};

class BufferDestinationDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.pushConfiguration();
    ASSERT_EQ(trace.mutexIsEnabled(), 0u);
  }
  void TearDown() override { trace.popConfiguration(); }

  // Runs kRounds rounds of make, install, let the writers in, and end(destination) while
  // kWriters threads trace; end returns whether it deleted the destination (else it is deleted
  // after the check point). Checks that no index moved after end returned.
  template <typename tEnd>
  void roundsWhileThreadsTrace(tEnd end) {
    std::vector<tRound> rounds(kRounds);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t) {
      writers.emplace_back([this, &stop, t] {
        for (long i = 0; !stop.load(std::memory_order_relaxed); ++i) {
          trace.putPrefix("del", tSSVersion(), 1, "d.cpp", 100, tTrace::kTraceLine)
              .put("writer ")
              .put(t)
              .put(' ')
              .put(i)
              .endl();
        }
      });
    }
    for (tRound& round : rounds) {
      auto* destination = new tCTFTraceDestination(round.buffer.get(), round.index, kSize, nullptr);
      trace.setDestination(*destination);
      // The writers move the index atomically.
      for (int spin = 0; spin < 50 && __atomic_load_n(&round.index, __ATOMIC_RELAXED) < 200; ++spin)
        std::this_thread::yield();
      const bool deleted = end(destination);
      round.indexWhenGone = __atomic_load_n(&round.index, __ATOMIC_SEQ_CST);
      if (!deleted) delete destination;
    }
    stop = true;
    for (std::thread& writer : writers) writer.join();
    long moved = 0;
    long filled = 0;
    for (const tRound& round : rounds) {
      if (round.index != round.indexWhenGone) ++moved;
      if (round.indexWhenGone > 0) ++filled;
    }
    EXPECT_EQ(moved, 0) << "rounds whose buffer was written after its destination went";
    EXPECT_GT(filled, kRounds / 2) << "the writers hardly reached the buffers";
  }

  tTrace& trace = tTrace::getInstance();
};

TEST_F(BufferDestinationDelete, NoLineWritesIntoADeletedDestination) {
  roundsWhileThreadsTrace([](tCTFTraceDestination* destination) {
    delete destination;
    return true;
  });
  EXPECT_EQ(trace.getDestination(), &nTOVAL100::tMOXTraceDestination::getInstance());
}

TEST_F(BufferDestinationDelete, NoLineWritesIntoADestinationSwitchedAwayFrom) {
  roundsWhileThreadsTrace([this](tCTFTraceDestination*) {
    trace.setDestination(nTOVAL100::tMOXTraceDestination::getInstance());
    return false;
  });
}

}  // namespace
