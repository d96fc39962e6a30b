// A lock whose holds the compiler checks: a std::mutex that carries its lock rules
// (tThreadSafety.h), so that fields marked TOVALU_GUARDED_BY(lock) are only reached while it is
// held. tLock::tHold holds it for a scope.
#pragma once

#include <mutex>

#include "tThreadSafety.h"

namespace nTOVAL100 {

class TOVALU_CAPABILITY("lock") tLock {
 public:
  tLock() = default;
  tLock(const tLock&) = delete;
  tLock& operator=(const tLock&) = delete;

  void lock() TOVALU_ACQUIRE() { _mutex.lock(); }
  void unlock() TOVALU_RELEASE() { _mutex.unlock(); }

  class TOVALU_SCOPED_CAPABILITY tHold {
   public:
    explicit tHold(tLock& lock) TOVALU_ACQUIRE(lock) : _lock(lock) { _lock.lock(); }
    ~tHold() TOVALU_RELEASE() { _lock.unlock(); }
    tHold(const tHold&) = delete;
    tHold& operator=(const tHold&) = delete;

   private:
    tLock& _lock;
  };

 private:
  std::mutex _mutex;
};

}  // namespace nTOVAL100
