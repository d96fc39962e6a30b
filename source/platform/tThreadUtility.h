// Thread services of the platform layer.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

class MOXU_API tThreadUtility {
 public:
  // The operating system's id of the calling thread.
  static unsigned __int64 getCurrentThreadId();
  // A memory barrier on every thread of the process: when it returns, each other thread has
  // either made visible every store it issued before, or has not yet issued the loads that
  // follow them. Lets readers order a store before a load with no fence of their own, at the
  // cost of this call on the rare writer.
  static void flushProcessWriteBuffers();
  // Arranges for callback(argument) to run when the calling thread ends; false when that could
  // not be arranged. The callback must not rely on the thread's thread-local variables, which
  // may be gone by then.
  static bool callAtThreadExit(void (*callback)(void*), void* argument);
};
