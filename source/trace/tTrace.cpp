// The trace singleton's life and its text output: the one append step every text goes through.
#include "tTrace.h"

#include <cstring>

#include "../platform/moxMemory.h"
#include "../platform/tThreadUtility.h"
#include "iTraceDestination.h"
#include "iTraceable.h"
#include "textCopy.h"
#include "tMOXTraceDestination.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

const tTrace::tHost tTrace::kUserHost = {"TVL_TRACE_CONFIG", false};

namespace {
// The calling thread: its key is the address of a thread-local object (cheap to compare), and the
// platform's id of it is read once, when a line of the thread first takes the line lock.
struct tThreadKey {
  std::uint64_t id = 0;
};
tThreadKey& currentThread() {
  static thread_local tThreadKey key;
  return key;
}
const void* currentThreadKey() { return &currentThread(); }
// The calling thread's key, which the compiler keeps (spilled if need be) instead of looking the
// thread-local object up again after a call.
tThreadKey& keptCurrentThread() {
  tThreadKey* key = &currentThread();
#if defined(__GNUC__)
  __asm__("" : "+r"(key));
#endif
  return *key;
}
std::uint64_t currentThreadId(tThreadKey& key) {
  if (key.id == 0) key.id = tThreadUtility::getCurrentThreadId();
  return key.id;
}
}  // namespace

tTrace::tTrace(const tHost& host)
    : _destination(&tMOXTraceDestination::getInstance()),
      _writePosition(_line),
      _configVariable(host.configVariable),
      _kernelSide(host.kernelSide),
      _counterSource(&readTimeStampCounter) {
  std::memset(_line, 0, sizeof _line);
  tTraceFilter* const filter = tTraceFilter::create();
  if (filter != nullptr) filter->addCondition(tTraceFilter::kNone, tTraceFilter::kVerbosity, ">=100");
  _filter.store(filter, std::memory_order_release);
  configure();
}

tTrace::~tTrace() {
  while (!_savedConfigurations.isEmpty()) popConfiguration();
  syncClose(_mutex.exchange(nullptr), nullptr);
  tTraceFilter::destroy(_filter.exchange(nullptr, std::memory_order_acq_rel));
  _retiredFilters.releaseAll();
}

// ---------------------------------------------------------------------------------------------
// Filter publication

tTraceFilter* tTrace::_editFilter(tTraceFilter*& working) {
  if (working != nullptr) return working;
  const tTraceFilter* const published = _filter.load(std::memory_order_acquire);
  if (published != nullptr) working = tTraceFilter::copyOf(*published);
  return working;
}

void tTrace::_publishFilter(tTraceFilter* working) {
  if (working == nullptr) return;
  // Configuration runs on one thread at a time, so nothing replaced the filter since the copy.
  _retiredFilters.retire(_filter.exchange(working, std::memory_order_acq_rel));
}

// ---------------------------------------------------------------------------------------------
// The append step

void tTrace::_flush() {
  *_writePosition = '\0';
  _destination.load(std::memory_order_acquire)->put(_line);
  _writePosition = _line;
}

void tTrace::_append(const char* text, std::size_t length) {
  if (!_isWriting() || length == 0) return;
  _appendRun(text, length, holdsNewline(text, length));
}

void tTrace::_appendRun(const char* text, std::size_t length, bool newline) {
  char* const end = _line + (kLineBufferSize - 1);
  // The common case: the whole text fits before the buffer is full.
  if (length < static_cast<std::size_t>(end - _writePosition)) {
    copyText(_writePosition, text, length);
    _writePosition += length;
    if (newline) _flush();
    return;
  }
  // Copied in runs as large as the buffer allows; a newline anywhere in the text sends the
  // buffer once the text is exhausted.
  while (length > 0) {
    const std::size_t room = static_cast<std::size_t>(end - _writePosition);
    const std::size_t n = length < room ? length : room;
    std::memcpy(_writePosition, text, n);
    _writePosition += n;
    text += n;
    length -= n;
    if (_writePosition == end) _flush();
  }
  // Also when a full buffer was just sent: the newline's send then hands over an empty piece.
  if (newline) _flush();
}

void tTrace::_appendText(const char* text) {
  if (text != nullptr && _isWriting()) _append(text, std::strlen(text));
}

// ---------------------------------------------------------------------------------------------
// Text output

void tTrace::_putText(const char* text, std::size_t length) {
  if (length > 0) _appendRun(text, length, holdsNewline(text, length));
}

void tTrace::_putWide(const std::wstring& text) {
  // Each wide character contributes its low 8 bits; converted through a small stack buffer.
  char chunk[64];
  std::size_t n = 0;
  for (wchar_t c : text) {
    chunk[n++] = static_cast<char>(static_cast<unsigned char>(static_cast<unsigned long>(c) & 0xFFu));
    if (n == sizeof chunk) {
      _append(chunk, n);
      n = 0;
    }
  }
  _append(chunk, n);
}

void tTrace::_putByte(char c) { _append(&c, 1); }

tTrace& tTrace::put(const iTraceable& object) {
  object.traceTo(*this);
  return *this;
}

tTrace& tTrace::_endLine() {
  if (_isWriting()) _appendRun("\n", 1, true);
  _lineSuppressed = 0;
  // Taken while the line still holds the lock, so that lines of several threads do not race on it.
  _lastLineEnd = _counterSource();
  if (_lineLockHolder.load(std::memory_order_relaxed) != nullptr) _releaseLineLock();
  return *this;
}

// ---------------------------------------------------------------------------------------------
// The line lock

std::uint64_t tTrace::_acquireLineLock() {
  if (_mutexEnabled == 0) return 0;
  iSync* const lock = _mutex.load(std::memory_order_acquire);
  if (lock == nullptr) return 0;
  tThreadKey& thread = keptCurrentThread();
  const void* self = &thread;
  if (_lineLockHolder.load(std::memory_order_relaxed) == self) return 0;  // already held by this line
  const std::uint64_t id = currentThreadId(thread);
  // A wait that goes on for seconds says who holds the lock and where that line began.
  _lineLockWatch.acquire(*lock);
  _lineLockHolder.store(self, std::memory_order_relaxed);
  return id;
}

void tTrace::_releaseLineLock() {
  // Only the thread that took the lock for its line gives it back; a line that took none (or a
  // message line written by configuration) releases nothing.
  iSync* const lock = _mutex.load(std::memory_order_acquire);
  if (lock == nullptr) return;
  if (_lineLockHolder.load(std::memory_order_relaxed) != currentThreadKey() || _lineLockPinned) return;
  _lineLockHolder.store(nullptr, std::memory_order_relaxed);
  _lineLockWatch.released();
  lock->release(nullptr);
}

void tTrace::_setMutexSwitch(std::uint32_t on) {
  // Changed under the lock, so that a line in progress on another thread is not cut. A thread
  // that holds the lock for its own line already has it (the lock is not recursive).
  iSync* const lock = _mutex.load(std::memory_order_acquire);
  const bool take = lock != nullptr && _lineLockHolder.load(std::memory_order_relaxed) != currentThreadKey();
  if (take) lock->acquire(iSync::kWaitForever, nullptr);
  _mutexEnabled = on;
  if (take) lock->release(nullptr);
}

tTrace::tLineLockPin::tLineLockPin(tTrace& trace) : _trace(trace) {
  iSync* const lock = trace._mutex.load(std::memory_order_acquire);
  if (lock == nullptr) return;
  const void* self = currentThreadKey();
  if (trace._lineLockHolder.load(std::memory_order_relaxed) != self) {
    if (trace._mutexEnabled == 0) return;
    trace._lineLockWatch.acquire(*lock);
    trace._lineLockHolder.store(self, std::memory_order_relaxed);
    trace._lineLockWatch.holdForConfiguration(currentThreadId(currentThread()));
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
  _trace._lineLockHolder.store(nullptr, std::memory_order_relaxed);
  _trace._lineLockWatch.released();
  _trace._mutex.load(std::memory_order_acquire)->release(nullptr);
}

}  // namespace nTOVAL100
