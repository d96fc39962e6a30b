// The process-wide memory barrier on Linux: the kernel's membarrier (private expedited), else a
// page whose protection is taken away, which makes the kernel interrupt every processor that
// runs a thread of the process.
#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "../../../source/platform/tThreadUtility.h"
#include "../moxFork.h"

namespace {

// A full barrier of the calling thread (a locked read-modify-write), which ThreadSanitizer
// understands as well.
void fullBarrier() {
  static std::atomic<int> order{0};
  order.fetch_add(0, std::memory_order_seq_cst);
}

bool registerExpedited() {
  const long commands = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0);
  if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
  return ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0;
}

// Serialises the fallback; held around a fork, so that the child finds it free.
std::mutex& protectionGuard() {
  static std::mutex* const guard = new std::mutex;  // lives to the very end of the process
  return *guard;
}

void flushByProtection() {
  static void* page = nullptr;
  std::lock_guard<std::mutex> lock(protectionGuard());
  const long size = ::sysconf(_SC_PAGESIZE);
  if (page == nullptr) {
    void* mapped =
        ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      fullBarrier();
      return;
    }
    page = mapped;
  }
  // A written page that loses its protection has to leave every processor's translation buffer.
  ::mprotect(page, static_cast<size_t>(size), PROT_READ | PROT_WRITE);
  static_cast<std::atomic<int>*>(page)->fetch_add(1);
  ::mprotect(page, static_cast<size_t>(size), PROT_NONE);
}

}  // namespace

void tThreadUtility::flushProcessWriteBuffers() {
  static const bool expedited = registerExpedited();
  fullBarrier();
  if (!expedited || ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) != 0) flushByProtection();
  fullBarrier();
}

void moxuFork::holdBarrier() { protectionGuard().lock(); }
void moxuFork::releaseBarrier() { protectionGuard().unlock(); }
