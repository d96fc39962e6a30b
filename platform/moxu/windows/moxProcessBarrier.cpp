// The process-wide memory barrier on Windows.
#include <windows.h>

#include <atomic>

#include "../../../source/platform/tThreadUtility.h"
#include "../moxFork.h"

void tThreadUtility::flushProcessWriteBuffers() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  ::FlushProcessWriteBuffers();
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Windows does not fork.
void moxuFork::holdBarrier() {}
void moxuFork::releaseBarrier() {}
