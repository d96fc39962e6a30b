// The named lock behind the mutex switch: opening, its kernel token, and sharing it by token.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "moxuTesting.h"
#include "platform/iSync.h"
#include "tRecordingTraceDestination.h"
#include "traceTestSupport.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

iSync::tKernelToken tokenOfTheNamedLock() {
  iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindNamed, tTrace::kMutexName}, nullptr);
  iSync::tKernelToken token{0, 0};
  if (lock != nullptr) {
    lock->getKernelToken(&token, 0, 0);
    syncClose(lock, nullptr);
  }
  return token;
}

TEST(TraceMutex, EnableOpensTheNamedLockAndKeepsItsToken) {
  tTrace trace;
  EXPECT_EQ(trace.mutexIsEnabled(), 0u);
  trace.enableMutex();
  EXPECT_EQ(trace.mutexIsEnabled(), 1u);
  const iSync::tKernelToken token = tokenOfTheNamedLock();
  EXPECT_NE(token.second, 0u);
  EXPECT_EQ(trace.getMutexKernelToken().first, token.first);
  EXPECT_EQ(trace.getMutexKernelToken().second, token.second);
  trace.disableMutex();
  EXPECT_EQ(trace.mutexIsEnabled(), 0u);
  // The lock stays open while the trace lives: the token names it still.
  long status = 0;
  iSync* byToken = syncOpenByKernelToken(token, &status);
  EXPECT_NE(byToken, nullptr);
  syncClose(byToken, nullptr);
}

TEST(TraceMutex, FailedOpenStillSetsTheSwitch) {
  tTrace trace;
  tRecordingTraceDestination destination;
  trace.setDestination(destination);
  moxuTesting::failNextSyncOpen();
  trace.configure("--mutex on");
  EXPECT_EQ(trace.mutexIsEnabled(), 1u);
  EXPECT_EQ(trace.getMutexKernelToken().second, 0u);
  trace.putPrefix("c", tSSVersion(), 1, "f", 100, tTrace::kTraceLine).put("unlocked").endl();
  EXPECT_EQ(destination.writes.back().substr(destination.writes.back().size() - 9), "unlocked\n");
  // A later enable opens the lock.
  trace.enableMutex();
  EXPECT_NE(trace.getMutexKernelToken().second, 0u);
}

TEST(TraceMutex, SwitchingOffInsideOwnLineDoesNotDeadlock) {
  tTrace trace;
  tRecordingTraceDestination destination;
  trace.setDestination(destination);
  trace.enableMutex();
  trace.putPrefix("c", tSSVersion(), 1, "f", 100, tTrace::kTraceLine);
  trace.disableMutex();
  trace.enableMutex();
  trace.put("done").endl();
  // The lock is free again: another thread can write a line.
  std::thread other([&] { trace.putPrefix("c", tSSVersion(), 2, "f", 100, tTrace::kTraceLine).endl(); });
  other.join();
  EXPECT_EQ(destination.writes.size(), 2u);
}

TEST(TraceMutex, KernelSideSharesTheLockThroughItsToken) {
  tTrace user;
  tRecordingTraceDestination userLines;
  user.setDestination(userLines);
  user.enableMutex();
  const iSync::tKernelToken token = user.getMutexKernelToken();

  const tTrace::tHost kernelHost = {nullptr, true};
  tTrace kernel(kernelHost);
  tRecordingTraceDestination kernelLines;
  kernel.setDestination(kernelLines);
  const std::string text =
      "--mutex-kernel-token " + std::to_string(token.first) + ":" + std::to_string(token.second) + " --mutex on";
  kernel.configure(text.c_str());
  EXPECT_EQ(kernel.mutexIsEnabled(), 1u);

  // A user line in progress holds the kernel side's lines back until it ends.
  user.putPrefix("u", tSSVersion(), 1, "f", 100, tTrace::kTraceLine).put("user");
  std::atomic<bool> kernelLineDone{false};
  std::thread kernelThread([&] {
    kernel.putPrefix("k", tSSVersion(), 1, "f", 100, tTrace::kTraceLine).put("kernel").endl();
    kernelLineDone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(kernelLineDone.load());
  user.endl();
  kernelThread.join();
  EXPECT_TRUE(kernelLineDone.load());
  EXPECT_EQ(kernelLines.writes.size(), 1u);
  kernel.disableMutex();
  user.disableMutex();
}

}  // namespace

namespace {

// Whether another thread can take the named lock right now (waiting at most 20 ms).
bool lockIsFree() {
  bool free = false;
  std::thread probe([&] {
    iSync* lock = syncOpen(iSync::tParam{1, iSync::kKindNamed, tTrace::kMutexName}, nullptr);
    if (lock == nullptr) return;
    long status = 0;
    lock->acquire(20, &status);
    free = status == 0;
    if (free) lock->release(nullptr);
    syncClose(lock, nullptr);
  });
  probe.join();
  return free;
}

TEST(TraceMutex, EndlReleasesOnlyALockItsThreadTookForTheLine) {
  tTrace trace;
  tRecordingTraceDestination destination;
  trace.setDestination(destination);
  trace.enableMutex();
  ASSERT_TRUE(lockIsFree());

  // A line that took no lock releases nothing, and a second endl is harmless.
  trace.put("no prefix").endl();
  trace.endl();
  EXPECT_TRUE(lockIsFree());

  // Another thread's endl does not end this thread's hold.
  trace.putPrefix("c", tSSVersion(), 1, "f", 100, tTrace::kTraceLine);
  EXPECT_FALSE(lockIsFree());
  std::thread other([&] { trace.endl(); });
  other.join();
  EXPECT_FALSE(lockIsFree());
  trace.endl();
  EXPECT_TRUE(lockIsFree());

  // A disabled trace writes nothing, but endl still gives the lock back.
  trace.disable();
  trace.putPrefix("c", tSSVersion(), 1, "f", 100, tTrace::kTraceLine);
  EXPECT_FALSE(lockIsFree());
  trace.endl();
  EXPECT_TRUE(lockIsFree());
  trace.enable();
}

}  // namespace
