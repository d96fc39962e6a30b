#include "tLineLockWatch.h"

#include <cstdio>
#include <new>

#include "../support/internal/tDiagnosticOutput.h"
#include "../platform/tThreadUtility.h"

namespace nTOVAL100 {

namespace {

using tHolder = tLineLockWatch::tHolder;

std::atomic<unsigned int> gReportDelay{tLineLockWatch::kReportDelay};

// Every record ever made, newest first; never freed.
std::atomic<tHolder*> gHolders{nullptr};
// The calling thread's record and the generation it had when the thread took it: once the record
// was given back (at the thread's exit) the generations differ and the thread takes another.
thread_local tHolder* tCurrentHolder = nullptr;
thread_local std::uint32_t tCurrentGeneration = 0;

// Gives a record back when its thread ends; a record whose thread still holds a line lock is
// kept. Thread-local variables may be gone by then, so only the record is touched.
void giveBack(void* record) {
  auto* const holder = static_cast<tHolder*>(record);
  if (holder->locks != 0) return;
  // First the generation, so that the thread itself (another library's clean-up may still trace)
  // no longer uses the record once a later thread can take it.
  holder->generation.fetch_add(1, std::memory_order_relaxed);
  holder->taken.store(false, std::memory_order_release);
}

tHolder* claimHolder() {
  tHolder* holder = nullptr;
  for (tHolder* h = gHolders.load(std::memory_order_acquire); h != nullptr; h = h->next) {
    bool expected = false;
    if (!h->taken.load(std::memory_order_relaxed) &&
        h->taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      holder = h;
      break;
    }
  }
  if (holder == nullptr) {
    // Plain operator new: records live as long as the process, whatever a test's allocator does.
    holder = new (std::nothrow) tHolder();
    if (holder == nullptr) return nullptr;
    holder->taken.store(true, std::memory_order_relaxed);
    tHolder* head = gHolders.load(std::memory_order_relaxed);
    do {
      holder->next = head;
    } while (!gHolders.compare_exchange_weak(head, holder, std::memory_order_acq_rel, std::memory_order_relaxed));
  }
  holder->locks = 0;
  holder->forConfiguration.store(false, std::memory_order_relaxed);
  holder->id.store(tThreadUtility::getCurrentThreadId(), std::memory_order_relaxed);
  // A record that cannot be given back at exit stays the thread's for good.
  static_cast<void>(tThreadUtility::callAtThreadExit(giveBack, holder));
  return holder;
}

// "5 s" or "50 ms".
void writeDelay(char* buffer, std::size_t size, unsigned int milliseconds) {
  // Whole seconds print as seconds: 5000 gives "5 s", while 1500 stays "1500 ms".
  if (milliseconds % 1000 == 0) {
    std::snprintf(buffer, size, "%u s", milliseconds / 1000);
  } else {
    std::snprintf(buffer, size, "%u ms", milliseconds);
  }
}

}  // namespace

tLineLockWatch::tHolder* tLineLockWatch::currentHolder(bool mayClaim) {
  tHolder* holder = tCurrentHolder;
  if (holder != nullptr && holder->generation.load(std::memory_order_relaxed) == tCurrentGeneration) return holder;
  if (!mayClaim) return nullptr;
  holder = claimHolder();
  if (holder == nullptr) return nullptr;
  tCurrentHolder = holder;
  tCurrentGeneration = holder->generation.load(std::memory_order_relaxed);
  return holder;
}

void tLineLockWatch::setReportDelayForTesting(unsigned int milliseconds) {
  gReportDelay.store(milliseconds != 0 ? milliseconds : kReportDelay, std::memory_order_relaxed);
}

tLineLockWatch::tLineLockWatch() : _delay(gReportDelay.load(std::memory_order_relaxed)) {}

void tLineLockWatch::_reportAndWait(iSync& lock, const std::atomic<const void*>& holderWord) const {
  const unsigned int delay = _delay;
  const unsigned long long waiter = tThreadUtility::getCurrentThreadId();
  char waited[32];
  writeDelay(waited, sizeof waited, delay);
  // Records are never freed: the one named is readable even when its thread has ended.
  const auto* const holder = static_cast<const tHolder*>(holderWord.load(std::memory_order_acquire));
  char text[512];
  if (holder == nullptr) {
    std::snprintf(text, sizeof text,
                  "thread %llu has waited %s for the trace line lock, which no line of this trace holds "
                  "(another module or the kernel twin does); it waits on",
                  waiter, waited);
  } else if (holder->forConfiguration.load(std::memory_order_relaxed)) {
    std::snprintf(text, sizeof text,
                  "thread %llu has waited %s for the trace line lock, held by thread %llu for a configuration "
                  "step; it waits on",
                  waiter, waited, static_cast<unsigned long long>(holder->id.load(std::memory_order_relaxed)));
  } else {
    const char* const component = holder->component.load(std::memory_order_relaxed);
    const char* const file = holder->file.load(std::memory_order_relaxed);
    std::snprintf(text, sizeof text,
                  "thread %llu has waited %s for the trace line lock, held by thread %llu since its line began "
                  "at component \"%.64s\", %.160s:%lu (a line without endl keeps every other thread waiting); "
                  "it waits on",
                  waiter, waited, static_cast<unsigned long long>(holder->id.load(std::memory_order_relaxed)),
                  component != nullptr ? component : "", file != nullptr ? file : "",
                  static_cast<unsigned long>(holder->line.load(std::memory_order_relaxed)));
  }
  tDiagnosticOutput::say(text);
  lock.acquire(iSync::kWaitForever, nullptr);
}

}  // namespace nTOVAL100
