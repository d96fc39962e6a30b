// Locks of the platform stand-in: named locks are shared, only the holder releases.
#include <gtest/gtest.h>

#include <atomic>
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
