// The process-wide memory barrier on Windows.
#include <windows.h>

#include <atomic>

#include "../../../source/platform/tThreadUtility.h"

void tThreadUtility::flushProcessWriteBuffers() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  ::FlushProcessWriteBuffers();
  std::atomic_thread_fence(std::memory_order_seq_cst);
}
