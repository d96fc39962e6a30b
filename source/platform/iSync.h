// Locks of the platform layer.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

// An exclusive lock. Obtained with syncOpen, given back with syncClose.
class MOXU_API iSync {
 public:
  // Lock kinds of tParam::kind.
  static constexpr unsigned int kKindUnnamed = 0;
  static constexpr unsigned int kKindNamed = 3;

  // Timeout value that waits without limit.
  static constexpr unsigned int kWaitForever = 0xFFFFFFFFu;

  struct tParam {
    unsigned int version;  // 1
    unsigned int kind;     // kKindUnnamed or kKindNamed
    const char* name;      // name of a named lock; ignored for unnamed locks
  };

  // Two numbers that name a lock to kernel code (and to syncOpenByKernelToken).
  struct tKernelToken {
    std::uint32_t first;
    std::uint32_t second;
  };

  // Waits up to timeout milliseconds (kWaitForever: no limit) for exclusive ownership.
  // The lock is not recursive. status may be null.
  virtual void acquire(unsigned int timeout, long* status) = 0;

  // Ends the calling thread's hold. A thread that does not hold the lock changes nothing and
  // gets a negative status. status may be null.
  virtual void release(long* status) = 0;

  // Writes the lock's kernel token into result; the two further arguments are reserved (0).
  virtual void getKernelToken(tKernelToken* result, unsigned int reserved1, unsigned int reserved2) = 0;

 protected:
  virtual ~iSync() = default;
};

// Opens a lock: kind 0 makes a new unnamed lock, kind 3 opens the process-wide lock of that
// name (same name, same lock, whichever module asks). Returns null on failure.
MOXU_API iSync* syncOpen(const iSync::tParam& param, long* status);

// Opens the named lock that a kernel token names (used by kernel-side code). Null when unknown.
MOXU_API iSync* syncOpenByKernelToken(const iSync::tKernelToken& token, long* status);

// Closes what syncOpen returned; a named lock lives until its last opener closes it. Null ignored.
MOXU_API void syncClose(iSync* sync, long* status);

// Status codes of the lock services.
constexpr long kMoxStatusSyncFailed = -50500;        // the lock could not be opened
constexpr long kMoxStatusSyncNotOwner = -50501;      // release by a thread that holds nothing
constexpr long kMoxStatusSyncTimeout = -50502;       // acquire timed out
constexpr long kMoxStatusSyncUnknownToken = -50503;  // no named lock has that token
