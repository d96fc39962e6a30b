// Watches the wait for the trace's line lock: a thread that waits longer than a few seconds says,
// once, which thread holds the lock and where that thread's line began, and then waits on.
//
// The holder says where its line began in a record of its own thread (tHolder), which the trace's
// holder word names while the lock is held: taking the lock writes nothing on the cache line that
// waiting threads watch beyond the holder word itself.
#pragma once

#include <atomic>
#include <cstdint>

#include "../platform/iSync.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tLineLockWatch {
 public:
  // How long a thread waits for the line lock before it says who holds it, in milliseconds.
  static constexpr unsigned int kReportDelay = 5000;

  // What a thread records of itself for the line locks it takes, on a cache line of its own. One
  // per thread, made when the thread first takes a line lock; records are never freed, so a
  // waiter may read the one a holder word names whatever became of its thread. A thread that
  // ends gives its record back for a later thread, unless it ended holding a line lock: then a
  // holder word may still name it, and it stays that thread's, so that no later thread passes for
  // the holder.
  struct alignas(64) tHolder {
    // Where the line that holds the lock began (as the line's prefix got the texts; null names
    // nothing), or that a configuration step holds it.
    std::atomic<const char*> component{nullptr};
    std::atomic<const char*> file{nullptr};
    std::atomic<std::uint32_t> line{0};
    std::atomic<bool> forConfiguration{false};
    // Advanced when the record is given back: a line that kept the record from an older
    // generation looks its thread's record up again.
    std::atomic<std::uint32_t> generation{0};
    // The thread's id (tThreadUtility::getCurrentThreadId).
    std::atomic<std::uint64_t> id{0};
    // Line locks the thread holds now; only the thread itself reads and writes it.
    std::uint32_t locks = 0;
    std::atomic<bool> taken{false};
    tHolder* next = nullptr;
  };

  // The calling thread's record, made on its first use when mayClaim (making one allocates, so a
  // line that may run in a signal handler passes false); null when there is none.
  static tHolder* currentHolder(bool mayClaim = true);

  // Takes the report delay in force now (kReportDelay unless a test shortened it).
  tLineLockWatch();

  // Acquires lock; when that takes longer than the report delay, says who holds it (holder: the
  // trace's holder word, which names the holder's record or is null) and waits on without a limit.
  // A lock that is free costs one timed acquire.
  void acquire(iSync& lock, const std::atomic<const void*>& holder) const {
    long status = 0;
    lock.acquire(_delay, &status);
    if (status < 0) _reportAndWait(lock, holder);
  }

  // Recorded by the thread that just took the lock for a line, in its own record, before its
  // holder word is published: where the line begins.
  static void holdForLine(tHolder& self, const char* component, const char* file, unsigned int line) {
    self.component.store(component, std::memory_order_relaxed);
    self.file.store(file, std::memory_order_relaxed);
    self.line.store(line, std::memory_order_relaxed);
    if (self.forConfiguration.load(std::memory_order_relaxed)) {
      self.forConfiguration.store(false, std::memory_order_relaxed);
    }
  }
  // Recorded by a configuration step that took the lock for the lines it writes.
  static void holdForConfiguration(tHolder& self) { self.forConfiguration.store(true, std::memory_order_relaxed); }

  // Tests shorten the delay of the watches made afterwards (0 restores kReportDelay).
  static void setReportDelayForTesting(unsigned int milliseconds);

 private:
  // Says who holds the lock, then waits for it without a limit.
  void _reportAndWait(iSync& lock, const std::atomic<const void*>& holder) const;

  unsigned int _delay;
};

}  // namespace nTOVAL100
