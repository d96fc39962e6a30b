// Locks of the platform stand-in: unnamed locks, process-wide named locks and kernel tokens.
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "../../source/platform/iSync.h"
#include "moxFork.h"
#include "moxSystem.h"
#include "moxuTesting.h"

namespace {

// The calling thread, cheaply: a number given to each thread on first use and never given again
// (the address of a thread-local object is not: a new thread may get the one of a thread that
// ended holding a lock, and would then pass for its holder).
std::atomic<std::uint64_t> gNextThreadNumber{1};

// One word a thread: read directly (initial-exec) on ELF, without a call of the loader.
#if defined(__ELF__) && defined(__GNUC__)
__thread std::uint64_t tThreadNumber __attribute__((tls_model("initial-exec"))) = 0;
#else
thread_local std::uint64_t tThreadNumber = 0;
#endif

std::uint64_t currentThreadKey() {
  std::uint64_t& key = tThreadNumber;
  if (key == 0) key = gNextThreadNumber.fetch_add(1, std::memory_order_relaxed);
  return key;
}

// A non-recursive lock that knows its holder, so a release by any other thread is refused. A
// timed mutex does the exclusion (uncontended: one atomic operation each way); the owner word
// beside it is written only by the thread that holds the mutex.
class tMoxLock final : public iSync {
 public:
  tMoxLock(std::string name, std::uint32_t tokenId) : _name(std::move(name)), _tokenId(tokenId) {}
  ~tMoxLock() override = default;

  void acquire(unsigned int timeout, long* status) override {
    const std::uint64_t self = currentThreadKey();
    if (timeout == kWaitForever) {
      _mutex.lock();
    } else if (_owner.load(std::memory_order_relaxed) == self) {
      // Held by this very thread: nobody else may release it, so the wait could only time out
      // (and trying the mutex the thread owns is not allowed).
      if (status != nullptr && *status >= 0) *status = kMoxStatusSyncTimeout;
      return;
    } else if (!_mutex.try_lock()) {
      // No wait at all: only a try, without reading the clock.
      if (timeout == 0) {
        if (status != nullptr && *status >= 0) *status = kMoxStatusSyncTimeout;
        return;
      }
      // A free lock is taken at once, without reading the clock. The deadline is on the system
      // clock, whose wait (pthread_mutex_timedlock) the thread sanitizer sees as taking a lock;
      // a steady-clock wait it does not.
      if (!_mutex.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(timeout))) {
        if (status != nullptr && *status >= 0) *status = kMoxStatusSyncTimeout;
        return;
      }
    }
    _owner.store(self, std::memory_order_relaxed);
  }

  void release(long* status) override {
    // Only the holder finds its own key here; every other thread sees another key or none.
    if (_owner.load(std::memory_order_relaxed) != currentThreadKey()) {
      if (status != nullptr && *status >= 0) *status = kMoxStatusSyncNotOwner;
      return;
    }
    _owner.store(0, std::memory_order_relaxed);
    _mutex.unlock();
  }

  void getKernelToken(tKernelToken* result, unsigned int, unsigned int) override {
    if (result == nullptr) return;
    result->first = moxuSystem::processId();
    result->second = _tokenId;
  }

  const std::string& name() const { return _name; }
  std::uint32_t tokenId() const { return _tokenId; }
  bool isHeld() const { return _owner.load(std::memory_order_relaxed) != 0; }
  // In the child of a fork: a lock held by a thread of the parent (any thread but the calling
  // one, the only thread the child has) is made free, since its holder will never give it back.
  // The owner word is written just after taking the mutex and cleared just before giving it
  // back, so a lock without an owner may still be taken: every lock not held by the calling
  // thread is made new.
  void freeInChild() {
    if (_owner.load(std::memory_order_relaxed) == currentThreadKey()) return;
    new (&_mutex) std::timed_mutex;
    _owner.store(0, std::memory_order_relaxed);
  }
  // Makes a closed lock ready to be handed out again.
  void reuse(std::string name, std::uint32_t tokenId) {
    _name = std::move(name);
    _tokenId = tokenId;
    openers = 1;
  }
  unsigned int openers = 1;

 private:
  std::string _name;
  std::uint32_t _tokenId;
  // Waits with and without a limit block alike (the trace's line lock waits with one).
  std::timed_mutex _mutex;
  std::atomic<std::uint64_t> _owner{0};
};

// Lock objects are never freed: a thread may still be on its way into a lock (or waiting in it)
// when its last opener closes it, at process exit say. A closed lock that nobody holds is handed
// out again by a later open; one still held when it was closed is kept out of use for good.
struct tLockTable {
  std::mutex guard;
  std::map<std::string, tMoxLock*> byName;
  std::vector<tMoxLock*> closed;
  std::vector<tMoxLock*> closedWhileHeld;
  // Every lock ever made, so that a fork's child can free those held by threads it lacks.
  std::vector<tMoxLock*> all;
  std::uint32_t nextTokenId = 1;
  bool failNextOpen = false;

  // A lock for a new opener (null when memory ran out), guard held.
  tMoxLock* make(const std::string& name) {
    const std::uint32_t tokenId = nextTokenId++;
    if (closed.empty()) {
      tMoxLock* const lock = new (std::nothrow) tMoxLock(name, tokenId);
      if (lock == nullptr) return nullptr;
      try {
        all.push_back(lock);
      } catch (const std::bad_alloc&) {
        // Still a working lock; only a fork's child could not free it.
      }
      return lock;
    }
    tMoxLock* lock = closed.back();
    closed.pop_back();
    lock->reuse(name, tokenId);
    return lock;
  }
};

tLockTable& table() {
  static tLockTable* instance = new tLockTable;  // lives to the very end of the process
  return *instance;
}

void fail(long* status, long code) {
  if (status != nullptr && *status >= 0) *status = code;
}

}  // namespace

iSync* syncOpen(const iSync::tParam& param, long* status) {
  tLockTable& t = table();
  std::lock_guard<std::mutex> guard(t.guard);
  if (t.failNextOpen) {
    t.failNextOpen = false;
    fail(status, kMoxStatusSyncFailed);
    return nullptr;
  }
  if (param.kind == iSync::kKindUnnamed) {
    tMoxLock* lock = t.make(std::string());
    if (lock == nullptr) fail(status, kMoxStatusSyncFailed);
    return lock;
  }
  if (param.kind != iSync::kKindNamed || param.name == nullptr) {
    fail(status, kMoxStatusSyncFailed);
    return nullptr;
  }
  auto it = t.byName.find(param.name);
  if (it != t.byName.end()) {
    ++it->second->openers;
    return it->second;
  }
  tMoxLock* lock = t.make(param.name);
  if (lock == nullptr) {
    fail(status, kMoxStatusSyncFailed);
    return nullptr;
  }
  t.byName.emplace(param.name, lock);
  return lock;
}

iSync* syncOpenByKernelToken(const iSync::tKernelToken& token, long* status) {
  tLockTable& t = table();
  std::lock_guard<std::mutex> guard(t.guard);
  if (token.first == moxuSystem::processId()) {
    for (auto& entry : t.byName) {
      if (entry.second->tokenId() == token.second) {
        ++entry.second->openers;
        return entry.second;
      }
    }
  }
  fail(status, kMoxStatusSyncUnknownToken);
  return nullptr;
}

void syncClose(iSync* sync, long*) {
  if (sync == nullptr) return;
  auto* lock = static_cast<tMoxLock*>(sync);
  tLockTable& t = table();
  std::lock_guard<std::mutex> guard(t.guard);
  if (--lock->openers > 0) return;
  if (!lock->name().empty()) t.byName.erase(lock->name());
  try {
    (lock->isHeld() ? t.closedWhileHeld : t.closed).push_back(lock);
  } catch (const std::bad_alloc&) {
    // Not kept for reuse then; still never freed under a thread that may use it.
  }
}

namespace moxuFork {

void holdLocks() { table().guard.lock(); }

void releaseLocks(bool inChild) {
  tLockTable& t = table();
  if (inChild) {
    for (tMoxLock* lock : t.all) lock->freeInChild();
  }
  t.guard.unlock();
}

}  // namespace moxuFork

namespace moxuTesting {

void failNextSyncOpen() {
  tLockTable& t = table();
  std::lock_guard<std::mutex> guard(t.guard);
  t.failNextOpen = true;
}

}  // namespace moxuTesting
