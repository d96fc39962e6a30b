// Replaced snapshots are freed by proof, not by age: at once when no reader can hold them, never
// while a reader may hold them (not even when their owner goes), and every one exactly once. Reader slots go back
// to the pool with their threads.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#  include <pthread.h>
#endif

#include <atomic>
#include <thread>
#include <vector>

#include "support/internal/tReaderEpochs.h"
#include "support/tRetiredSnapshots.h"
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
    _thread = std::thread(
        [this, &trace] { trace.putPrefix(_page.text(), tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl(); });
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

// What a reader may hold when its list goes is freed by a list that goes later, once no reader
// can hold it, and only once: a scratch configuration destroyed while other threads trace leaks
// nothing.
TEST(Reclamation, AnOwnerThatGoesLeavesWhatAReaderMayHoldToTheNextOneThatGoes) {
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
  { tRetiredSnapshots stillHeld; }
  EXPECT_EQ(held.releases, 0);
  reader.resume();
  { tRetiredSnapshots later; }
  EXPECT_EQ(held.releases, 1);
  { tRetiredSnapshots again; }
  EXPECT_EQ(held.releases, 1);
}

// A block is freed as soon as the readers that started before its replacement have left,
// although readers that started after it still read: the bound is exact, not an epoch late.
TEST(Reclamation, ABlockIsFreedOnceTheReadersThatCouldHoldItHaveLeft) {
  tCounted replaced, later;
  tTrace trace;
  trace.configure("--filter \"compname==a || compname==b\"");
  tRetiredSnapshots retired;
  tHeldReader before(trace);
  ASSERT_TRUE(before.held);
  retired.retire(&replaced);
  EXPECT_EQ(replaced.releases, 0);
  tHeldReader after(trace);
  ASSERT_TRUE(after.held);
  retired.collect();
  EXPECT_EQ(replaced.releases, 0);
  before.resume();
  retired.collect();
  EXPECT_EQ(replaced.releases, 1);
  // Replaced while that reader reads: it may hold this one.
  retired.retire(&later);
  EXPECT_EQ(later.releases, 0);
  after.resume();
  retired.collect();
  EXPECT_EQ(later.releases, 1);
  EXPECT_EQ(replaced.releases, 1);
}

#if !defined(_WIN32)
// A thread whose own slot already went back at its exit (it traces from a thread-specific
// destructor that runs after the library's) reads through the shared slot, which holds off the
// free of what it may hold as its own slot did, even on a line that remembered the slot.
TEST(Reclamation, AReaderWithoutASlotOfItsOwnStillHoldsOffTheFree) {
  struct tLate {
    tTrace* trace;
    tovaluTest::tStalledPage* page;
  };
  tTrace trace;
  trace.configure("--filter \"compname==a || compname==b\"");
  // The library's thread-exit key is made by the first reading of the process: before this
  // test's key, so its destructor, which gives the slot back, runs first.
  trace.putPrefix("c", tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl();
  pthread_key_t key;
  ASSERT_EQ(
      pthread_key_create(&key,
                         [](void* late) {
                           const tLate& l = *static_cast<tLate*>(late);
                           l.trace->putPrefix(l.page->text(), tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl();
                         }),
      0);
  tovaluTest::tStalledPage page("late");
  tLate late{&trace, &page};
  std::thread thread([&] {
    // A first line gives the thread a slot of its own.
    trace.putPrefix("c", tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl();
    pthread_setspecific(key, &late);
  });
  const bool held = page.waitUntilStalled();
  // The late reading announces through the shared slot (0), not through the slot its line still
  // remembers from the thread's first line, which went back and may be another thread's now.
  EXPECT_EQ(tReaderEpochs::oldestReading(), 0u);
  tCounted block;
  {
    tRetiredSnapshots retired;
    retired.retire(&block);
    EXPECT_EQ(block.releases, 0);
    page.resume();
    thread.join();
    retired.collect();
    EXPECT_EQ(block.releases, 1);
  }
  pthread_key_delete(key);
  ASSERT_TRUE(held);
}
#endif  // !defined(_WIN32)

TEST(Reclamation, ThreadsThatEndGiveTheirSlotsBack) {
  tTrace trace;
  // Lines of several threads are kept apart by the lock; each walks the filter.
  trace.configure("--mutex on --filter \"compname==a || compname==b\"");
  constexpr int kThreads = 8;
  const auto readOnThreads = [&trace] {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back(
          [&trace] { trace.putPrefix("c", tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).endl(); });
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
