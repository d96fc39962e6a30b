#include "tLineLockWatch.h"

#include <cstdio>

#include "../support/internal/tDiagnosticOutput.h"
#include "../platform/tThreadUtility.h"

namespace nTOVAL100 {

namespace {

std::atomic<unsigned int> gReportDelay{tLineLockWatch::kReportDelay};

// "5 s" or "50 ms".
void writeDelay(char* buffer, std::size_t size, unsigned int milliseconds) {
  if (milliseconds % 1000 == 0) {
    std::snprintf(buffer, size, "%u s", milliseconds / 1000);
  } else {
    std::snprintf(buffer, size, "%u ms", milliseconds);
  }
}

}  // namespace

void tLineLockWatch::setReportDelayForTesting(unsigned int milliseconds) {
  gReportDelay.store(milliseconds != 0 ? milliseconds : kReportDelay, std::memory_order_relaxed);
}

tLineLockWatch::tLineLockWatch() : _delay(gReportDelay.load(std::memory_order_relaxed)) {}

void tLineLockWatch::_reportAndWait(iSync& lock) const {
  const unsigned int delay = _delay;
  const unsigned long long waiter = tThreadUtility::getCurrentThreadId();
  char waited[32];
  writeDelay(waited, sizeof waited, delay);
  const std::uint64_t holder = _holder.load(std::memory_order_acquire);
  char text[512];
  if (holder == 0) {
    std::snprintf(text, sizeof text,
                  "thread %llu has waited %s for the trace line lock, which no line of this trace holds "
                  "(another module or the kernel twin does); it waits on",
                  waiter, waited);
  } else if (_forConfiguration.load(std::memory_order_relaxed)) {
    std::snprintf(text, sizeof text,
                  "thread %llu has waited %s for the trace line lock, held by thread %llu for a configuration "
                  "step; it waits on",
                  waiter, waited, static_cast<unsigned long long>(holder));
  } else {
    const char* const component = _component.load(std::memory_order_relaxed);
    const char* const file = _file.load(std::memory_order_relaxed);
    std::snprintf(text, sizeof text,
                  "thread %llu has waited %s for the trace line lock, held by thread %llu since its line began "
                  "at component \"%.64s\", %.160s:%lu (a line without endl keeps every other thread waiting); "
                  "it waits on",
                  waiter, waited, static_cast<unsigned long long>(holder),
                  component != nullptr ? component : "", file != nullptr ? file : "",
                  static_cast<unsigned long>(_line.load(std::memory_order_relaxed)));
  }
  tDiagnosticOutput::say(text);
  lock.acquire(iSync::kWaitForever, nullptr);
}

}  // namespace nTOVAL100
