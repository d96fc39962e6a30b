// The trace singleton's life and its text output: the one append step every text goes through.
#include "tTrace.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "../support/internal/tReaderEpochs.h"
#include "../platform/moxDiagnostics.h"
#include "../platform/moxMemory.h"
#include "../platform/tThreadUtility.h"
#include "iTraceDestination.h"
#include "iTraceable.h"
#include "tLineFields.h"
#include "../support/textCopy.h"
#include "tMOXTraceDestination.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

const tTrace::tHost tTrace::kUserHost = {"TVL_TRACE_CONFIG", false};

namespace {
// The calling thread's record for the line lock, which names it in the holder word (null when
// none could be made: such a thread's lines go without the lock). Records are handed to a later
// thread only once their thread ended without a line lock held, so a thread started after one that
// ended inside its line cannot pass for it.
tLineLockWatch::tHolder* currentHolder() { return tLineLockWatch::currentHolder(); }
std::atomic<bool> gNoHolderSaid{false};
// One turn of a waiter that watches the line lock.
inline void pauseBriefly() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_ia32_pause();
#elif defined(__GNUC__) && defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}
}  // namespace

tTrace::tTrace(const tHost& host)
    : _destination(&tMOXTraceDestination::getInstance()),
      _lineOwner(tThreadLine::newOwner()),
      _configVariable(host.configVariable),
      _kernelSide(host.kernelSide),
      _counterSource(&readTimeStampCounter) {
  tTraceFilter* const filter = tTraceFilter::create();
  if (filter != nullptr) filter->addCondition(tTraceFilter::kNone, tTraceFilter::kVerbosity, ">=100");
  _filter.store(filter, std::memory_order_release);
  _verbosityGate = _verbosityGateOf(filter);
  configure();
}

tTrace::~tTrace() {
  shutDown();
  // Destroyed, not only shut down: the line buffers of this trace (its own lines while it shut
  // down included) go back; the last filter waits in the retired ones for lines still reading it.
  tThreadLine::release(_lineOwner);
}

void tTrace::shutDown() {
  if (_shutDown) return;
  _shutDown = true;
  _stoppingThread.store(currentHolder(), std::memory_order_relaxed);
  while (!_savedConfigurations.isEmpty()) popConfiguration();
  // From here on lines are dropped: a new line changes nothing and takes no lock, and a line
  // already past those checks goes to the debugger output, which lasts as long as the process.
  _stopped.store(true, std::memory_order_relaxed);
  _enabled = 0;
  _mutexEnabled = 0;
  _destination.store(&tMOXTraceDestination::getInstance(), std::memory_order_release);
  // Closed, but still named here: a line that took the lock before gives it back at its end.
  syncClose(_mutex.load(std::memory_order_acquire), nullptr);
  _verbosityGate = kOpenGate;
  // A line may still be walking the filter: it goes the way of a replaced one.
  _retiredFilters.retire(_filter.exchange(nullptr, std::memory_order_seq_cst));
}

// ---------------------------------------------------------------------------------------------
// Filter publication

void tTrace::_publishFilter(tTraceFilter* working) {
  if (working == nullptr) return;
  // Configuration runs on one thread at a time, so nothing replaced the filter since the copy.
  // The exchange is sequentially consistent, as the readers' announcements are (see
  // tReaderEpochs); the gate follows the list, and a line that reads the gate of one and the
  // list of the other still decides by one whole filter.
  tTraceFilter* const replaced = _filter.exchange(working, std::memory_order_seq_cst);
  _verbosityGate = _verbosityGateOf(working);
  _retiredFilters.retire(replaced);
}

std::uint64_t tTrace::_verbosityGateOf(const tTraceFilter* filter) {
  if (filter == nullptr || !filter->isDecidedByVerbosity()) return kOpenGate;
  return static_cast<std::uint64_t>(filter->highestVerbosity()) << 32 | filter->lowestVerbosity();
}

// ---------------------------------------------------------------------------------------------
// The append step

void tTrace::_flush(tThreadLine& line) {
  *line.position = '\0';
  {
    // A destination switched away from is waited for until no line is inside it any more, so
    // that its owner may delete it then.
    // A nested line may run in a signal handler: it makes no reader slot (that allocates).
    const tReaderEpochs::tGuard reading(
        line.readerSlot, line.readerGeneration,
        line.open == tThreadLine::kNested ? tReaderEpochs::kNoClaim : tReaderEpochs::kMayClaim);
    reading.read(_destination)->put(line.text);
  }
  _tap.offer(line.text, static_cast<std::size_t>(line.position - line.text));
  line.position = line.text;
}

void tTrace::_append(tThreadLine& line, const char* text, std::size_t length) {
  if (!_isWriting(line) || length == 0) return;
  _appendRun(line, text, length, holdsNewline(text, length));
}

void tTrace::_appendRun(tThreadLine& line, const char* text, std::size_t length, bool newline) {
  // The common case, without a call of the library: the whole text fits before the buffer is full
  // and holds no newline.
  if (!newline && length < static_cast<std::size_t>(line.end() - line.position)) {
    copyText(line.position, text, length);
    line.position += length;
    return;
  }
  _appendRunAndSend(line, text, length, newline);
}

void tTrace::_appendRunAndSend(tThreadLine& line, const char* text, std::size_t length, bool newline) {
  char* const end = line.end();
  if (length < static_cast<std::size_t>(end - line.position)) {
    copyText(line.position, text, length);
    line.position += length;
    if (newline) _flush(line);
    return;
  }
  // Copied in runs as large as the buffer allows; a newline anywhere in the text sends the
  // buffer once the text is exhausted.
  while (length > 0) {
    const std::size_t room = static_cast<std::size_t>(end - line.position);
    const std::size_t n = length < room ? length : room;
    std::memcpy(line.position, text, n);
    line.position += n;
    text += n;
    length -= n;
    if (line.position == end) _flush(line);
  }
  // Also when a full buffer was just sent: the newline's send then hands over an empty piece.
  if (newline) _flush(line);
}

void tTrace::_appendText(const char* text) {
  tThreadLine& line = _threadLine();
  if (text != nullptr && _isWriting(line)) _append(line, text, std::strlen(text));
}

// ---------------------------------------------------------------------------------------------
// Text output

void tTrace::_putText(tThreadLine& line, const char* text, std::size_t length) {
  if (length > 0) _appendRun(line, text, length, holdsNewline(text, length));
}

void tTrace::_putWide(tThreadLine& line, const std::wstring& text) {
  // Each wide character contributes its low 8 bits; converted through a small stack buffer.
  char chunk[64];
  std::size_t n = 0;
  for (wchar_t c : text) {
    chunk[n++] = static_cast<char>(static_cast<unsigned char>(static_cast<unsigned long>(c) & 0xFFu));
    if (n == sizeof chunk) {
      _append(line, chunk, n);
      n = 0;
    }
  }
  _append(line, chunk, n);
}

void tTrace::_putByte(tThreadLine& line, char c) { _append(line, &c, 1); }

tThreadLine& tTrace::_putOn(tThreadLine&, const iTraceable& object) {
  object.traceTo(*this);
  // The object's own text may have begun lines on other traces: the line is looked up again.
  return _threadLine();
}

tThreadLine& tTrace::_beginNestedLine(tThreadLine& line) {
  tThreadLine& nested = tThreadLine::beginNested(line);
  // No line of last resort left: the line goes on as the one it interrupted.
  if (&nested == &line) line.open = tThreadLine::kOpen;
  return nested;
}

tTrace& tTrace::_endLine(tThreadLine& line) {
  if (!_stopped.load(std::memory_order_relaxed)) {
    if (_isWriting(line)) {
      if (tLineFields::anyWanted() && tLineFields::wantedBy(_destination.load(std::memory_order_relaxed))) {
        tLineFields::ending(line);
      }
      _appendRun(line, "\n", 1, true);
    }
    // Taken while the line still holds the lock, so that lines of several threads do not race on it.
    _lastLineEnd = _counterSource();
  }
  line.suppressed = 0;
  if (line.open == tThreadLine::kNested) {
    // A nested line gives back only a lock it took itself; the line it interrupted keeps its own.
    if (line.locking != 0) {
      --line.holder->locks;
      _lineLockHolder.store(nullptr, std::memory_order_relaxed);
      iSync* const lock = _mutex.load(std::memory_order_acquire);
      if (lock != nullptr) lock->release(nullptr);
    }
    tThreadLine::endNested(line);
    return *this;
  }
  if (line.locking != 0 && !_lineLockPinned) {
    // The lock this line took: given back here, without looking the thread up again.
    --line.holder->locks;
    _lineLockHolder.store(nullptr, std::memory_order_relaxed);
    iSync* const lock = _mutex.load(std::memory_order_acquire);
    if (lock != nullptr) lock->release(nullptr);
  } else if (_lineLockHolder.load(std::memory_order_relaxed) != nullptr) {
    _releaseLineLock();
  }
  line.locking = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  line.open = tThreadLine::kClosed;
  return *this;
}

// ---------------------------------------------------------------------------------------------
// The line lock

bool tTrace::_acquireLineLock(tThreadLine& line, const char* component, const char* file, unsigned int lineNumber) {
  if (_mutexEnabled == 0) return false;
  iSync* const lock = _mutex.load(std::memory_order_acquire);
  if (lock == nullptr) return false;
  tLineLockWatch::tHolder* self = line.holder;
  if (self == nullptr || self->generation.load(std::memory_order_relaxed) != line.holderGeneration) {
    // A nested line may run in a signal handler: it makes no record (that allocates), and without
    // one of its thread it goes without the lock.
    const bool mayClaim = line.open != tThreadLine::kNested;
    self = tLineLockWatch::currentHolder(mayClaim);
    if (self == nullptr) {
      if (mayClaim && !gNoHolderSaid.exchange(true, std::memory_order_relaxed)) {
        ssprintf("tovalu: a thread could not get its record for the trace line lock; its lines go without the lock\n");
      }
      return false;
    }
    line.holder = self;
    line.holderGeneration = self->generation.load(std::memory_order_relaxed);
  }
  if (_lineLockHolder.load(std::memory_order_relaxed) == self) return false;  // already held by this line
  // A line that interrupted lines of its own thread (a signal handler): when one of them is taking
  // the lock, this thread may hold it already, and waiting for it would never end.
  for (const tThreadLine* around = line.open == tThreadLine::kNested ? line.interrupted : nullptr; around != nullptr;
       around = around->open == tThreadLine::kNested ? around->interrupted : nullptr) {
    if (around->locking != 0) return false;
  }
  if (line.locking != 0) return false;
  line.locking = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!_takeLock(*lock, self)) {  // lost while shutting down: the line goes without it
    line.locking = 0;
    return false;
  }
  // Where the line begins goes to the thread's own record, which the holder word then names.
  tLineLockWatch::holdForLine(*self, component, file, lineNumber);
  ++self->locks;
  _lineLockHolder.store(self, std::memory_order_release);
  return true;
}

void tTrace::_releaseLineLock() {
  // Only the thread that took the lock for its line gives it back; a line that took none (or a
  // message line written by configuration) releases nothing.
  iSync* const lock = _mutex.load(std::memory_order_acquire);
  if (lock == nullptr) return;
  tLineLockWatch::tHolder* const self = currentHolder();
  if (self == nullptr || _lineLockHolder.load(std::memory_order_relaxed) != self || _lineLockPinned) return;
  --self->locks;
  _lineLockHolder.store(nullptr, std::memory_order_relaxed);
  lock->release(nullptr);
}

void tTrace::_setMutexSwitch(std::uint32_t on) {
  // Changed under the lock, so that a line in progress on another thread is not cut. A thread
  // that holds the lock for its own line already has it (the lock is not recursive).
  iSync* const lock = _mutex.load(std::memory_order_acquire);
  const void* const self = currentHolder();
  const bool take =
      lock != nullptr && _lineLockHolder.load(std::memory_order_relaxed) != self && _takeLock(*lock, self);
  _mutexEnabled = on;
  if (take) lock->release(nullptr);
}

bool tTrace::_takeLock(iSync& lock, const void* self) {
  // Only the stop steps wait with a limit; a line of another thread waits as always (and may
  // well wait until the process has ended; a wait that goes on for seconds says who holds the lock
  // and where that line began).
  if (self == nullptr || _stoppingThread.load(std::memory_order_relaxed) != self) {
    // Lines hold the lock for a short while: a waiter first watches the holder word for a few
    // turns and tries again once it is clear, without a timed wait.
    for (unsigned int turn = 0; turn < kLockSpins; ++turn) {
      if (_lineLockHolder.load(std::memory_order_relaxed) == nullptr) {
        long status = 0;
        lock.acquire(0, &status);
        if (status >= 0) return true;
      }
      pauseBriefly();
    }
    if (_watchLock(lock)) return true;
    _lineLockWatch.acquire(lock, _lineLockHolder);
    return true;
  }
  if (_lockLost.load(std::memory_order_relaxed)) {
    long status = 0;
    lock.acquire(0, &status);
    return status >= 0;
  }
  // A lock that other lines keep taking is busy, not lost: the wait goes on while lines end (up
  // to kShutDownLockLimit in all), and gives up once no line has ended for kShutDownLockWait (the
  // holder is stuck inside its line, or ended there).
  std::uint64_t lastLineEnd = _lastLineEnd;
  unsigned int still = 0;
  for (unsigned int waited = 0; waited < kShutDownLockLimit; waited += kShutDownLockStep) {
    long status = 0;
    lock.acquire(kShutDownLockStep, &status);
    if (status >= 0) return true;
    const std::uint64_t now = _lastLineEnd;
    still = now != lastLineEnd ? 0 : still + kShutDownLockStep;
    lastLineEnd = now;
    if (still >= kShutDownLockWait) break;
  }
  _lockLost.store(true, std::memory_order_relaxed);
  ssprintf("\ntovalu: the trace stops without its line lock: a thread holds it and does not end its line\n");
  return false;
}

bool tTrace::_watchLock(iSync& lock) {
  // Lines that end move the line end time or the holder word; a holder whose line does not end
  // (paused, or stuck) leaves both as they are.
  const void* seen = _lineLockHolder.load(std::memory_order_relaxed);
  std::uint64_t seenEnd = _lastLineEnd;
  const auto start = std::chrono::steady_clock::now();
  unsigned int still = 0;
  for (unsigned int turn = 1; still < kLockStillTurns; ++turn) {
    std::this_thread::yield();
    const void* const holder = _lineLockHolder.load(std::memory_order_relaxed);
    if (holder == nullptr) {
      long status = 0;
      lock.acquire(0, &status);
      if (status >= 0) return true;
    }
    const std::uint64_t end = _lastLineEnd;
    if (holder != seen || end != seenEnd) {
      seen = holder;
      seenEnd = end;
      still = 0;
    } else {
      ++still;
    }
    if (turn % 64 == 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kLockWatchMs)) break;
  }
  return false;
}

void tTrace::continueInForkChild() {
  if (_lineLockHolder.load(std::memory_order_relaxed) == currentHolder()) return;
  // The holder's record stays taken: its thread does not exist here and never gives it back.
  _lineLockHolder.store(nullptr, std::memory_order_relaxed);
  _lineLockPinned = false;
}

tTrace::tLineLockPin::tLineLockPin(tTrace& trace) : _trace(trace) {
  iSync* const lock = trace._mutex.load(std::memory_order_acquire);
  if (lock == nullptr) return;
  tLineLockWatch::tHolder* const self = currentHolder();
  if (self == nullptr) return;
  if (trace._lineLockHolder.load(std::memory_order_relaxed) != self) {
    if (trace._mutexEnabled == 0) return;
    // Marked in the thread's line until the holder word names this thread, so that a line of a
    // signal handler meanwhile does not wait for the lock its own thread is taking.
    tThreadLine& line = trace._threadLine();
    const std::uint32_t wasLocking = line.locking;
    line.locking = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const bool taken = trace._takeLock(*lock, self);
    if (taken) {
      tLineLockWatch::holdForConfiguration(*self);
      ++self->locks;
      trace._lineLockHolder.store(self, std::memory_order_release);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    line.locking = wasLocking;
    if (!taken) return;
    _holder = self;
    _took = true;
  }
  // The lock is this thread's now (taken here or for its own line): keep it across endl.
  _active = true;
  _wasPinned = trace._lineLockPinned;
  trace._lineLockPinned = true;
}

tTrace::tLineLockPin::~tLineLockPin() {
  if (!_active) return;
  _trace._lineLockPinned = _wasPinned;
  if (!_took) return;
  --_holder->locks;
  _trace._lineLockHolder.store(nullptr, std::memory_order_relaxed);
  _trace._mutex.load(std::memory_order_acquire)->release(nullptr);
}

}  // namespace nTOVAL100
