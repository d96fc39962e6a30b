// Tails on a trace: every chunk the destination gets is copied into each attached tail's buffer,
// whole and in order; a full buffer drops chunks and says how many before the next one it keeps;
// the destination sees the same as without a tail.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTailBuffer.h"
#include "trace/tTrace.h"
#include "trace/tTraceTap.h"

using nTOVAL100::tTailBuffer;
using nTOVAL100::tTrace;
using nTOVAL100::tTraceTap;
using tovaluTest::tRecordingTraceDestination;

namespace {

class TraceTap : public ::testing::Test {
 protected:
  void SetUp() override { trace.setDestination(destination); }
  void TearDown() override {
    for (tTailBuffer* tail : tails) trace.tap().detach(tail);
  }
  tTailBuffer* attach() {
    tTailBuffer* const tail = trace.tap().attach();
    if (tail != nullptr) tails.push_back(tail);
    return tail;
  }
  // Every chunk the tail holds now.
  static std::vector<std::string> taken(tTailBuffer& tail, std::vector<std::uint32_t>* dropped = nullptr) {
    std::vector<std::string> chunks;
    tTailBuffer::tChunk chunk;
    while (tail.take(chunk)) {
      chunks.emplace_back(chunk.text, chunk.length);
      if (dropped != nullptr) dropped->push_back(chunk.droppedBefore);
    }
    return chunks;
  }

  tRecordingTraceDestination destination;
  tTrace trace;
  std::vector<tTailBuffer*> tails;
};

TEST_F(TraceTap, EveryTailGetsTheChunksTheDestinationGets) {
  trace.put("before any tail").endl();
  tTailBuffer* const first = attach();
  tTailBuffer* const second = attach();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  destination.writes.clear();
  trace.put(std::string(600, 'x').c_str()).endl();
  trace.put("a\nb").put("c").endl();
  trace.put("with\0nul", 8).endl();
  const std::vector<std::string> expected = {
      std::string(255, 'x'),        std::string(255, 'x'), std::string(90, 'x') + "\n", "a\nb", "c\n",
      std::string("with\0nul\n", 9)};
  EXPECT_EQ(taken(*first), expected);
  EXPECT_EQ(taken(*second), expected);
  // The destination still gets its text (up to a NUL, as ever) and nothing else.
  ASSERT_EQ(destination.writes.size(), expected.size());
  EXPECT_EQ(destination.writes[5], "with");
}

TEST_F(TraceTap, AFullBufferDropsAndCountsBeforeTheNextChunkItKeeps) {
  tTailBuffer* const tail = attach();
  ASSERT_NE(tail, nullptr);
  const unsigned int over = 7;
  for (unsigned int i = 0; i < tTailBuffer::kCells + over; ++i) trace.put("line ").put(i).endl();
  std::vector<std::uint32_t> dropped;
  std::vector<std::string> chunks = taken(*tail, &dropped);
  ASSERT_EQ(chunks.size(), tTailBuffer::kCells);
  EXPECT_EQ(chunks.front(), "line 0\n");
  EXPECT_EQ(chunks.back(), "line " + std::to_string(tTailBuffer::kCells - 1) + "\n");
  EXPECT_EQ(dropped, std::vector<std::uint32_t>(tTailBuffer::kCells, 0u));

  trace.put("after").endl();
  chunks = taken(*tail, &dropped);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0], "after\n");
  EXPECT_EQ(dropped.back(), over);
  EXPECT_EQ(tail->takeDropped(), 0u);

  // Drops after the last kept chunk wait for the reader.
  for (unsigned int i = 0; i < tTailBuffer::kCells + 3; ++i) trace.put("more").endl();
  EXPECT_EQ(taken(*tail).size(), tTailBuffer::kCells);
  EXPECT_EQ(tail->takeDropped(), 3u);
}

TEST_F(TraceTap, AttachesUpToItsLimitAndAgainAfterADetach) {
  const long blocks = moxuTesting::liveBlockCount();
  for (unsigned int i = 0; i < tTraceTap::kMaxTails; ++i) ASSERT_NE(attach(), nullptr) << i;
  EXPECT_EQ(attach(), nullptr);
  EXPECT_EQ(trace.tap().attachedCount(), tTraceTap::kMaxTails);
  trace.tap().detach(tails.back());
  tails.pop_back();
  EXPECT_EQ(trace.tap().attachedCount(), tTraceTap::kMaxTails - 1);
  ASSERT_NE(attach(), nullptr);

  // Detached while no line is being copied: freed at once.
  for (tTailBuffer* tail : tails) trace.tap().detach(tail);
  tails.clear();
  EXPECT_EQ(moxuTesting::liveBlockCount(), blocks);

  // No memory for the buffer: nothing is attached.
  moxuTesting::failNthAllocation(1);
  EXPECT_EQ(trace.tap().attach(), nullptr);
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(trace.tap().attachedCount(), 0u);
  trace.put("no tail").endl();
}

// Threads trace while a tail is attached and detached over and over and its reader takes chunks:
// every chunk it takes is one whole line of one thread (ThreadSanitizer and AddressSanitizer tell
// of a buffer used after it was freed).
TEST_F(TraceTap, AttachAndDetachWhileThreadsTrace) {
  // A buffer destination takes lines of any thread.
  std::string buffer(4096, '\0');
  long written = 0;
  nTOVAL100::tCTFTraceDestination lines(&buffer[0], written, static_cast<long>(buffer.size()), nullptr);
  trace.setDestination(lines);
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::vector<std::thread> tracers;
  for (int t = 0; t < 4; ++t) {
    tracers.emplace_back([this, &stop, &started, t] {
      started.fetch_add(1);
      while (!stop.load(std::memory_order_relaxed)) trace.put("thread ").put(t).put(" line").endl();
    });
  }
  while (started.load() < 4) std::this_thread::yield();
  unsigned int wrong = 0;
  unsigned int seen = 0;
  for (int round = 0; round < 100; ++round) {
    tTailBuffer* const tail = trace.tap().attach();
    ASSERT_NE(tail, nullptr);
    for (int i = 0; i < 20; ++i) {
      std::this_thread::yield();
      for (const std::string& chunk : taken(*tail)) {
        ++seen;
        if (chunk.size() != 14 || chunk.compare(0, 7, "thread ") != 0 || chunk.compare(8, 6, " line\n") != 0) ++wrong;
      }
    }
    trace.tap().detach(tail);
  }
  stop.store(true);
  for (std::thread& t : tracers) t.join();
  trace.setDestination(destination);
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(seen, 0u);
}

}  // namespace
