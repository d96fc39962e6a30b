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

  // Acquires lock; when that takes longer than the report delay, says who holds it (as the last
  // holder recorded it) and waits on without a limit.
  void acquire(iSync& lock) const;

  // Recorded by the thread that just took the lock: where its line begins (the texts as the
  // line's prefix got them; null names nothing).
  void holdForLine(const char* component, const char* file, unsigned int line) {
    _component.store(component, std::memory_order_relaxed);
    _file.store(file, std::memory_order_relaxed);
    _line.store(line, std::memory_order_relaxed);
    _holder.store(currentThreadId(), std::memory_order_release);
    _forConfiguration.store(false, std::memory_order_relaxed);
  }
  // Recorded by a configuration step that took the lock for the lines it writes.
  void holdForConfiguration() {
    _holder.store(currentThreadId(), std::memory_order_release);
    _forConfiguration.store(true, std::memory_order_relaxed);
  }
  // Recorded when the lock is given back.
  void released() { _holder.store(0, std::memory_order_relaxed); }

  // The calling thread's id, read from the platform once per thread.
  static std::uint64_t currentThreadId();

  // Tests shorten the delay (0 restores kReportDelay).
  static void setReportDelayForTesting(unsigned int milliseconds);

 private:
  std::atomic<const char*> _component{nullptr};
  std::atomic<const char*> _file{nullptr};
  std::atomic<std::uint32_t> _line{0};
  std::atomic<std::uint64_t> _holder{0};  // 0: no line of this trace holds the lock
  std::atomic<bool> _forConfiguration{false};
};

}  // namespace nTOVAL100
