// A lock of the platform layer (iSync) whose holds the compiler checks (tThreadSafety.h): fields
// marked TOVALU_GUARDED_BY(lock) are only reached while acquire said it is held.
#pragma once

#include "../../platform/iSync.h"
#include "../tThreadSafety.h"

namespace nTOVAL100 {

class TOVALU_CAPABILITY("lock") tSyncLock {
 public:
  tSyncLock() = default;
  tSyncLock(const tSyncLock&) = delete;
  tSyncLock& operator=(const tSyncLock&) = delete;

  // Opens a new unnamed lock; false (and the platform's status) when there is none.
  bool open(long* status) {
    _sync = syncOpen(iSync::tParam{1, iSync::kKindUnnamed, nullptr}, status);
    return _sync != nullptr;
  }
  bool isOpen() const { return _sync != nullptr; }
  // Gives the lock back to the platform, which keeps the object while a caller that found it
  // still waits for it: those callers are let in and go.
  void close() { syncClose(_sync, nullptr); }

  // Waits up to timeout milliseconds (iSync::kWaitForever: no limit); true when the lock is held
  // then. status (may be null) says why not.
  bool acquire(unsigned int timeout, long* status) TOVALU_TRY_ACQUIRE(true) {
    if (_sync == nullptr) {
      if (status != nullptr) *status = kMoxStatusSyncFailed;
      return false;
    }
    long result = 0;
    _sync->acquire(timeout, &result);
    if (status != nullptr) *status = result;
    return result >= 0;
  }
  void release() TOVALU_RELEASE() { _sync->release(nullptr); }

 private:
  iSync* _sync = nullptr;
};

}  // namespace nTOVAL100
