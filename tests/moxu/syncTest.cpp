// Locks of the platform stand-in: named locks are shared, only the holder releases.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "moxuTesting.h"
#include "platform/iSync.h"

namespace {

iSync* openNamed(const char* name) {
  long status = 0;
  iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindNamed, name}, &status);
  EXPECT_EQ(status, 0);
  return lock;
}

TEST(Sync, SameNameSameLockAndTokens) {
  iSync* a = openNamed("moxu.test.shared");
  iSync* b = openNamed("moxu.test.shared");
  iSync* other = openNamed("moxu.test.other");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);

  iSync::tKernelToken token{};
  a->getKernelToken(&token, 0, 0);
  long status = 0;
  EXPECT_EQ(syncOpenByKernelToken(token, &status), a);
  syncClose(a, nullptr);
  EXPECT_EQ(syncOpenByKernelToken(iSync::tKernelToken{token.first, 0xFFFFFFu}, &status), nullptr);
  EXPECT_EQ(status, kMoxStatusSyncUnknownToken);
  syncClose(a, nullptr);
  syncClose(b, nullptr);
  syncClose(other, nullptr);
}

TEST(Sync, OnlyTheHolderReleases) {
  iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindUnnamed, nullptr}, nullptr);
  ASSERT_NE(lock, nullptr);
  long status = 0;
  lock->release(&status);  // nothing held
  EXPECT_EQ(status, kMoxStatusSyncNotOwner);

  lock->acquire(iSync::kWaitForever, nullptr);
  std::atomic<long> otherStatus{0};
  std::atomic<bool> gotIt{false};
  std::thread other([&] {
    long s = 0;
    lock->release(&s);  // not the holder: refused
    otherStatus = s;
    lock->acquire(iSync::kWaitForever, nullptr);
    gotIt = true;
    lock->release(nullptr);
  });
  while (otherStatus.load() == 0) std::this_thread::yield();
  EXPECT_EQ(otherStatus.load(), kMoxStatusSyncNotOwner);
  EXPECT_FALSE(gotIt.load());
  lock->release(nullptr);
  other.join();
  EXPECT_TRUE(gotIt.load());

  status = 0;
  lock->acquire(iSync::kWaitForever, nullptr);
  std::thread timed([&] {
    long s = 0;
    lock->acquire(10, &s);
    otherStatus = s;
  });
  timed.join();
  EXPECT_EQ(otherStatus.load(), kMoxStatusSyncTimeout);
  lock->release(nullptr);
  syncClose(lock, nullptr);
}

// The holder asking again with a time limit cannot get the lock (it is not recursive) and must
// not wait for itself: it hears of the time-out at once and still holds the lock.
TEST(Sync, TheHoldersTimedAcquireTimesOutAtOnce) {
  for (const unsigned int kind : {iSync::kKindUnnamed, iSync::kKindNamed}) {
    SCOPED_TRACE(kind);
    iSync* lock = syncOpen(iSync::tParam{1, kind, "moxu.test.reacquire"}, nullptr);
    ASSERT_NE(lock, nullptr);
    lock->acquire(iSync::kWaitForever, nullptr);
    constexpr unsigned int kLongWait = 20000;
    for (const unsigned int timeout : {0u, 1u, kLongWait}) {
      long status = 0;
      const auto start = std::chrono::steady_clock::now();
      lock->acquire(timeout, &status);
      const auto waited = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(status, kMoxStatusSyncTimeout) << timeout;
      EXPECT_LT(waited, std::chrono::milliseconds(kLongWait / 2)) << timeout;
    }
    // Still held, once: one release frees it for another thread.
    long status = 0;
    lock->release(&status);
    EXPECT_EQ(status, 0);
    std::thread other([&] {
      long s = 0;
      lock->acquire(0, &s);
      EXPECT_EQ(s, 0);
      lock->release(nullptr);
    });
    other.join();
    syncClose(lock, nullptr);
  }
}

// A thread that ended while holding a lock leaves it held; threads started later are not taken
// for that holder (they may be given the ended thread's thread-local storage).
TEST(Sync, ThreadsStartedLaterDoNotPassForAHolderThatEnded) {
  iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindUnnamed, nullptr}, nullptr);
  ASSERT_NE(lock, nullptr);
  std::thread([&] { lock->acquire(iSync::kWaitForever, nullptr); }).join();
  for (int i = 0; i < 8; ++i) {
    std::thread([&] {
      long released = 0;
      lock->release(&released);
      EXPECT_EQ(released, kMoxStatusSyncNotOwner);
      long acquired = 0;
      lock->acquire(0, &acquired);
      EXPECT_EQ(acquired, kMoxStatusSyncTimeout);
    }).join();
  }
  // Closing it while held keeps it out of use: the next lock opened is free.
  syncClose(lock, nullptr);
  iSync* next = syncOpen(iSync::tParam{1, iSync::kKindUnnamed, nullptr}, nullptr);
  ASSERT_NE(next, nullptr);
  long status = 0;
  next->acquire(0, &status);
  EXPECT_EQ(status, 0);
  next->release(nullptr);
  syncClose(next, nullptr);
}

TEST(Sync, InjectedOpenFailure) {
  moxuTesting::failNextSyncOpen();
  long status = 0;
  EXPECT_EQ(syncOpen(iSync::tParam{1, iSync::kKindUnnamed, nullptr}, &status), nullptr);
  EXPECT_EQ(status, kMoxStatusSyncFailed);
  iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindUnnamed, nullptr}, nullptr);
  EXPECT_NE(lock, nullptr);
  syncClose(lock, nullptr);
}

}  // namespace
