// Replaced snapshots are freed by proof, not by age: at once when no reader can hold them, never
// while a reader may hold them (not even when their owner goes), and every one exactly once. Reader slots go back
// to the pool with their threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "config/tReaderEpochs.h"
#include "config/tRetiredSnapshots.h"
#include "tStalledPage.h"
#include "trace/tTrace.h"

using nTOVAL100::tReaderEpochs;
using nTOVAL100::tRetiredSnapshots;
using nTOVAL100::tTrace;

namespace {

struct tCounted : tRetiredSnapshots::tRetirable {
  tCounted() {
    release = [](tRetirable* block) { ++static_cast<tCounted*>(block)->releases; };
  }
  int releases = 0;
};

// A line whose filter walk is held on a stalled page: the thread's announcement stays up until
// resume().
class tHeldReader {
 public:
  explicit tHeldReader(tTrace& trace) : _page("held") {
    _thread = std::thread([this, &trace] {
      trace.putPrefix(_page.text(), tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl();
    });
    held = _page.waitUntilStalled();
  }
  void resume() {
    _page.resume();
    _thread.join();
  }
  bool held = false;

 private:
  tovaluTest::tStalledPage _page;
  std::thread _thread;
};

TEST(Reclamation, ABlockNoReaderHoldsIsFreedAtOnceAndEveryBlockOnce) {
  tCounted first, second, third;
  {
    tRetiredSnapshots retired;
    retired.retire(&first);
    retired.retire(nullptr);
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(retired.keptCount(), 0u);

    // A reader that started before the replacement may hold the block: it is kept while the
    // reader reads, however many blocks are retired meanwhile, and freed once it is done.
    tTrace trace;
    trace.configure("--filter \"compname==a || compname==b\"");
    tHeldReader reader(trace);
    ASSERT_TRUE(reader.held);
    retired.retire(&second);
    retired.retire(&third);
    EXPECT_EQ(second.releases + third.releases, 0);
    EXPECT_EQ(retired.keptCount(), 2u);
    reader.resume();
    retired.collect();
    EXPECT_EQ(second.releases, 1);
    EXPECT_EQ(third.releases, 1);

    // Retired after the reader is gone: nothing to wait for.
    tCounted fourth;
    tHeldReader another(trace);
    ASSERT_TRUE(another.held);
    another.resume();
    retired.retire(&fourth);
    EXPECT_EQ(fourth.releases, 1);
  }
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(second.releases, 1);
  EXPECT_EQ(third.releases, 1);
}

TEST(Reclamation, AnOwnerThatGoesLeavesWhatAReaderMayHold) {
  tCounted held;
  tTrace trace;
  trace.configure("--filter \"compname==a || compname==b\"");
  tHeldReader reader(trace);
  ASSERT_TRUE(reader.held);
  {
    tRetiredSnapshots retired;
    retired.retire(&held);
  }
  EXPECT_EQ(held.releases, 0);
  reader.resume();
}

TEST(Reclamation, ThreadsThatEndGiveTheirSlotsBack) {
  tTrace trace;
  // Lines of several threads are kept apart by the lock; each walks the filter.
  trace.configure("--mutex on --filter \"compname==a || compname==b\"");
  constexpr int kThreads = 8;
  const auto readOnThreads = [&trace] {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&trace] { trace.putPrefix("c", tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl(); });
    }
    for (std::thread& thread : threads) thread.join();
  };
  const unsigned int inUse = tReaderEpochs::slotsInUse();
  const unsigned int made = tReaderEpochs::slotCount();
  // Rounds of new threads reuse the slots of the threads before them: there are never more
  // slots than threads that read at the same time.
  for (int round = 0; round < 20; ++round) readOnThreads();
  EXPECT_EQ(tReaderEpochs::slotsInUse(), inUse);
  EXPECT_LE(tReaderEpochs::slotCount(), made + kThreads);
  trace.disableMutex();
}

}  // namespace
