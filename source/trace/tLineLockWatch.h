// Watches the wait for the trace's line lock: a thread that waits longer than a few seconds says,
// once, which thread holds the lock and where that thread's line began, and then waits on.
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

  // Takes the report delay in force now (kReportDelay unless a test shortened it).
  tLineLockWatch();

  // Acquires lock; when that takes longer than the report delay, says who holds it (as the last
  // holder recorded it) and waits on without a limit. A lock that is free costs one timed acquire.
  void acquire(iSync& lock) const {
    long status = 0;
    lock.acquire(_delay, &status);
    if (status < 0) _reportAndWait(lock);
  }

  // Recorded by the thread that just took the lock: where its line begins (the texts as the
  // line's prefix got them; null names nothing).
  // thread is the holder's id (tThreadUtility::getCurrentThreadId).
  void holdForLine(const char* component, const char* file, unsigned int line, std::uint64_t thread) {
    _component.store(component, std::memory_order_relaxed);
    _file.store(file, std::memory_order_relaxed);
    _line.store(line, std::memory_order_relaxed);
    _forConfiguration.store(false, std::memory_order_relaxed);
    _holder.store(thread, std::memory_order_release);
  }
  // Recorded by a configuration step that took the lock for the lines it writes.
  void holdForConfiguration(std::uint64_t thread) {
    _forConfiguration.store(true, std::memory_order_relaxed);
    _holder.store(thread, std::memory_order_release);
  }
  // Recorded when the lock is given back.
  void released() { _holder.store(0, std::memory_order_relaxed); }

  // Tests shorten the delay of the watches made afterwards (0 restores kReportDelay).
  static void setReportDelayForTesting(unsigned int milliseconds);

 private:
  // Says who holds the lock, then waits for it without a limit.
  void _reportAndWait(iSync& lock) const;

  unsigned int _delay;
  std::atomic<const char*> _component{nullptr};
  std::atomic<const char*> _file{nullptr};
  std::atomic<std::uint32_t> _line{0};
  std::atomic<std::uint64_t> _holder{0};  // 0: no line of this trace holds the lock
  std::atomic<bool> _forConfiguration{false};
};

}  // namespace nTOVAL100
