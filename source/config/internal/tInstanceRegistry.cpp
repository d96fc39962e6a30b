/*
 * Maps numeric handles to configuration targets, which are either the process's own trace and
 * assertion configuration or a reference-counted instance in the kernel twin. Entries sit in an
 * array sorted by handle and guarded by one lock. Acquiring builds the target first and enters it
 * last; each later call looks its handle up under the lock, copies the record out and does the
 * target's work with the lock released. A kernel instance is retained during the lookup, so a
 * release on another thread cannot end it mid-call. A negative _status turns away acquire, release
 * and lookup.
 */
#include "tInstanceRegistry.h"

#include <cstdlib>
#include <cstring>

#include "../../platform/moxMemory.h"
#include "../../support/internal/tConfigFindings.h"
#include "../../support/tConfigurable.h"
#include "tKernelInstance.h"

namespace nTOVAL100 {

namespace {

// These are arrays, not pointers, because the prefix tests take sizeof minus 1 as the length: 6
// for "kernel".
constexpr char kKernelPrefix[] = "kernel";
constexpr char kUserPrefix[] = "user";
constexpr char kTraceTarget[] = "trace";
constexpr char kAssertTarget[] = "assert";
constexpr char kDefaultTarget[] = "user/trace";

// Only the beginning is compared, so text after the prefix does not prevent a match.
bool startsWith(const char* text, const char* prefix, std::size_t prefixLength) {
  return std::strncmp(text, prefix, prefixLength) == 0;
}

void report(long* status, long code) {
  // The first failure wins: a status that is already negative is not overwritten, and a null
  // status is skipped.
  if (status != nullptr && *status >= 0 && code < 0) *status = code;
}

}  // namespace

// Defined here as well, so that a DLL exports them to callers that bind them to references.
constexpr long tInstanceRegistry::kStatusNoHandle;
constexpr long tInstanceRegistry::kStatusNotRegistered;

tInstanceRegistry::tInstanceRegistry() {
  long status = 0;
  // A lock that fails to open without giving a code still has to leave a failure behind, since
  // _status is what keeps later calls out.
  if (!_lock.open(&status) && status >= 0) status = kMoxStatusSyncFailed;
  _ring = static_cast<std::uint32_t*>(_memNewUsingCRT(kRingSlots * sizeof(std::uint32_t), 0, nullptr));
  if (_ring == nullptr) {
    // An earlier lock failure is kept. Because a missing ring also ends in a failure status,
    // releaseInstance can write to _ring without testing it.
    if (status >= 0) status = kMoxStatusMemoryNotAvailable;
  } else {
    std::memset(_ring, 0, kRingSlots * sizeof(std::uint32_t));
  }
  _status = status;
}

tInstanceRegistry::~tInstanceRegistry() { shutDown(); }

// The table is freed under the lock, or without one when it never opened (then no call ever
// reached the table): a choice the analysis cannot follow.
void tInstanceRegistry::shutDown() TOVALU_NO_THREAD_SAFETY_ANALYSIS {
  // The destructor calls this again after an explicit shutdown, so the second run must do nothing.
  if (_shutDown) return;
  _shutDown = true;
  // The wait is bounded, so a thread that holds the lock cannot block the shutdown for good. If
  // the lock is open but was not obtained, the table stays allocated, because that thread may
  // still be using it.
  const bool held = _lock.acquire(kShutDownLockWait, nullptr);
  // Checked again under the lock by every call that was already on its way in.
  if (_status >= 0) _status = kStatusShutDown;
  if (held || !_lock.isOpen()) {
    for (std::uint32_t i = 0; i < _count; ++i) tKernelInstance::drop(_entries[i].record.kernel);
    _memDelete(_entries);
    _memDelete(_ring);
    _entries = nullptr;
    _ring = nullptr;
    _count = 0;
    _capacity = 0;
  }
  if (held) _lock.release();
  // The lock object itself stays with the platform: a call that passed the first check may still
  // be waiting for it.
  _lock.close();
}

// Leaves the lock held on return, so no other thread can be halfway through a table change;
// releaseAfterFork gives it back.
void tInstanceRegistry::holdForFork() { _lock.acquire(iSync::kWaitForever, nullptr); }

void tInstanceRegistry::releaseAfterFork() {
  if (_lock.isOpen()) _lock.release();
}

// ---------------------------------------------------------------------------------------------
// Handles

std::uint32_t tInstanceRegistry::_lowerBound(std::uint32_t handle) const {
  // Binary search for the first entry whose handle is not below the given one; _count when there
  // is none. With handles 3, 5, 9 and a search for 6, middle 1 (5) moves low to 2, middle 2 (9)
  // moves high to 2, and the result is 2, which is also where 6 would be inserted.
  std::uint32_t low = 0;
  std::uint32_t high = _count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (_entries[middle].handle < handle) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool tInstanceRegistry::_contains(std::uint32_t handle) const {
  const std::uint32_t at = _lowerBound(handle);
  return at < _count && _entries[at].handle == handle;
}

bool tInstanceRegistry::_inUse(std::uint32_t candidate) const {
  if (_contains(candidate)) return true;
  // Recently released handles count as used, so a stale handle does not soon reach somebody else's
  // target. Until numbering first reaches its end no released number can come round again, and the
  // scan is skipped.
  if (!_ringActive || _ring == nullptr) return false;
  for (unsigned int i = 0; i < kRingSlots; ++i) {
    if (_ring[i] == candidate) return true;
  }
  return false;
}

long tInstanceRegistry::_enter(const tRecord& record, std::uint32_t& handle) {
  std::uint32_t candidate = _next;
  bool wrapped = false;
  while (_inUse(candidate)) {
    // The search may wrap once. Reaching the end a second time means that every number was tried,
    // and _next is left as it was.
    if (candidate >= _lastHandle) {
      if (wrapped) return kStatusNoHandle;
      wrapped = true;
      candidate = kFirstHandle;
    } else {
      ++candidate;
    }
  }

  // The candidate is taken: the counter moves past it even when the map cannot hold it.
  _next = candidate >= _lastHandle ? kFirstHandle : candidate + 1;
  if ((wrapped || candidate >= _lastHandle) && _ring != nullptr) _ringActive = true;

  if (_count == _capacity) {
    const std::uint32_t capacity = _capacity == 0 ? 8 : _capacity * 2;
    auto* grown = static_cast<tEntry*>(_memNewUsingCRT(capacity * sizeof(tEntry), 0, nullptr));
    // The old array is still in place here, so a failed growth loses no entry. Capacity goes 8,
    // 16, 32 and so on.
    if (grown == nullptr) return kMoxStatusMemoryNotAvailable;
    if (_count > 0) std::memcpy(grown, _entries, _count * sizeof(tEntry));
    _memDelete(_entries);
    _entries = grown;
    _capacity = capacity;
  }
  const std::uint32_t at = _lowerBound(candidate);
  // Opens a gap at the insertion point to keep the array sorted, which _lowerBound depends on.
  std::memmove(&_entries[at + 1], &_entries[at], (_count - at) * sizeof(tEntry));
  _entries[at].handle = candidate;
  _entries[at].record = record;
  ++_count;

  handle = candidate;
  return 0;
}

unsigned long tInstanceRegistry::acquireInstance(const char* target, long* status) {
  if (_status < 0) {
    report(status, _status);
    return 0;
  }
  if (target == nullptr) target = kDefaultTarget;

  // The record, and for the kernel the twin's instance, exist before any handle does.
  tRecord record = {kUser, nullptr, nullptr, nullptr};
  // The slash is optional: "kernel/trace" gives the name "trace", and "kernel" alone gives an
  // empty name.
  if (startsWith(target, kKernelPrefix, sizeof kKernelPrefix - 1)) {
    const char* name = target + sizeof kKernelPrefix - 1;
    if (*name == '/') ++name;
    const std::size_t length = std::strlen(name);
    if (length > UINT32_MAX) {
      report(status, kStatusInterfaceNotOffered);
      return 0;
    }
    long created = 0;
    record.kind = kKernel;
    record.kernel = tKernelInstance::create(name, static_cast<std::uint32_t>(length), &created);
    if (record.kernel == nullptr) {
      report(status, created < 0 ? created : kStatusInterfaceNotOffered);
      return 0;
    }
  } else {
    const char* rest = target;
    if (startsWith(rest, kUserPrefix, sizeof kUserPrefix - 1)) {
      rest += sizeof kUserPrefix - 1;
      if (*rest == '/') ++rest;
    }
    if (startsWith(rest, kTraceTarget, sizeof kTraceTarget - 1)) {
      record.user = &userTrace();
      record.name = "user/trace";
    } else if (startsWith(rest, kAssertTarget, sizeof kAssertTarget - 1)) {
      record.user = &userAssert();
      record.name = "user/assert";
    } else {
      report(status, kStatusInterfaceNotOffered);
      return 0;
    }
  }

  long result = 0;
  std::uint32_t handle = 0;
  if (_lock.acquire(iSync::kWaitForever, &result)) {
    // Status is read again because a shutdown may have run while this call was creating its target
    // or waiting for the lock.
    result = _status < 0 ? _status.load() : _enter(record, handle);
    _lock.release();
  }
  if (result < 0) {
    // No handle was handed out, so nobody else can know this instance and it is destroyed directly
    // instead of through its reference count.
    tKernelInstance::destroy(record.kernel);
    report(status, result);
    return 0;
  }
  return handle;
}

void tInstanceRegistry::releaseInstance(unsigned long handle) {
  // The range is tested before the cast to 32 bits; where unsigned long is wider, a large value
  // could otherwise be cut down to a registered handle.
  if (_status < 0 || handle < kFirstHandle || handle > kLastHandle) return;
  if (!_lock.acquire(iSync::kWaitForever, nullptr)) return;
  const std::uint32_t key = static_cast<std::uint32_t>(handle);
  const std::uint32_t at = _lowerBound(key);
  if (_status < 0 || at >= _count || _entries[at].handle != key) {
    _lock.release();
    return;
  }
  // Copied out first, because the move below overwrites this slot.
  const tRecord record = _entries[at].record;
  std::memmove(&_entries[at], &_entries[at + 1], (_count - at - 1) * sizeof(tEntry));
  --_count;
  // The ring holds the last kRingSlots released handles, and the oldest is overwritten.
  _ring[_ringPosition] = key;
  _ringPosition = (_ringPosition + 1) % kRingSlots;
  _lock.release();

  // The twin is told outside the lock, once no call that found the instance is still running.
  if (record.kind == kKernel) {
    record.kernel->markReleased();
    // Gives up the table's own reference. Calls still running hold theirs from _lookup, so the
    // last one to finish ends the instance.
    record.kernel->releaseReference();
  }
}

long tInstanceRegistry::_lookup(unsigned long handle, tRecord& record) {
  if (_status < 0) return _status;
  if (handle < kFirstHandle || handle > kLastHandle) return kStatusNotRegistered;
  long result = 0;
  if (!_lock.acquire(iSync::kWaitForever, &result)) return result;
  const std::uint32_t key = static_cast<std::uint32_t>(handle);
  const std::uint32_t at = _lowerBound(key);
  if (_status < 0) {
    result = _status;
  } else if (at < _count && _entries[at].handle == key) {
    record = _entries[at].record;
    // The call holds the kernel instance until it is done (_dispatch lets go).
    if (record.kind == kKernel) record.kernel->retain();
  } else {
    result = kStatusNotRegistered;
  }
  _lock.release();
  return result;
}

void tInstanceRegistry::setNextHandleCandidate(std::uint32_t candidate) {
  if (candidate < kFirstHandle) candidate = kFirstHandle;
  if (candidate > _lastHandle) candidate = _lastHandle;
  _next = candidate;
}

void tInstanceRegistry::setLastHandleForTesting(std::uint32_t last) {
  // Moves only the limit that _enter numbers up to; release and lookup still test against
  // kLastHandle.
  _lastHandle = last < kFirstHandle ? kFirstHandle : (last > kLastHandle ? kLastHandle : last);
  if (_next > _lastHandle) _next = kFirstHandle;
}

// ---------------------------------------------------------------------------------------------
// Dispatch: the target's work runs after the lock is released.

template <typename tUserCall, typename tKernelCall>
void tInstanceRegistry::_dispatch(unsigned long handle, tUserCall&& userCall, tKernelCall&& kernelCall) {
  tRecord record{};
  // A failed lookup ends the call silently, with neither callable run.
  if (_lookup(handle, record) < 0) return;
  if (record.kind == kUser) {
    // What the target finds in text given through a handle names the handle's target.
    const tConfigFindings::tSource source(record.name);
    userCall(*record.user);
    return;
  }
  kernelCall(*record.kernel);
  // Balances the retain made in _lookup; the instance must not be used after this.
  record.kernel->releaseReference();
}

void tInstanceRegistry::configure(unsigned long handle) {
  _dispatch(
      handle, [](tConfigurable& user) { user.configure(); }, [](tKernelInstance& kernel) { kernel.configure(); });
}

void tInstanceRegistry::configure(unsigned long handle, const char* text) {
  _dispatch(
      handle, [text](tConfigurable& user) { user.configure(text); },
      [text](tKernelInstance& kernel) {
        const std::size_t length = text != nullptr ? std::strlen(text) : 0;
        if (length <= UINT32_MAX) kernel.configure(text, static_cast<std::uint32_t>(length));
      });
}

void tInstanceRegistry::configure(unsigned long handle, int argc, char** const argv) {
  _dispatch(
      handle, [argc, argv](tConfigurable& user) { user.configure(argc, argv); },
      [argc, argv](tKernelInstance& kernel) {
        if (argc <= 0 || argv == nullptr) return;
        // The arguments joined by single spaces; one byte per argument holds the separators and
        // the terminator. The text lives on the general-purpose heap only until the send returns.
        std::size_t size = 0;
        // For "--category" and "x" this is 11 + 2 = 13 bytes: 12 characters and the terminator. A
        // null argument adds one byte and leaves its separator, so "a", null, "b" becomes "a", two
        // spaces, "b".
        for (int i = 0; i < argc; ++i) size += (argv[i] != nullptr ? std::strlen(argv[i]) : 0) + 1;
        char* joined = static_cast<char*>(std::malloc(size));
        if (joined == nullptr) return;
        char* end = joined;
        for (int i = 0; i < argc; ++i) {
          if (i > 0) *end++ = ' ';
          if (argv[i] == nullptr) continue;
          const std::size_t length = std::strlen(argv[i]);
          std::memcpy(end, argv[i], length);
          end += length;
        }
        *end = '\0';
        const std::size_t length = static_cast<std::size_t>(end - joined);
        if (length <= UINT32_MAX) kernel.configure(joined, static_cast<std::uint32_t>(length));
        std::free(joined);
      });
}

void tInstanceRegistry::inquire(unsigned long handle, char* buffer, unsigned int size, unsigned int* needed) {
  _dispatch(
      handle, [=](tConfigurable& user) { user.inquire(buffer, size, needed); },
      [=](tKernelInstance& kernel) { kernel.inquire(buffer, size, needed); });
}

void tInstanceRegistry::pushConfiguration(unsigned long handle) {
  _dispatch(
      handle, [](tConfigurable& user) { user.pushConfiguration(); },
      [](tKernelInstance& kernel) { kernel.pushConfiguration(); });
}

void tInstanceRegistry::popConfiguration(unsigned long handle) {
  _dispatch(
      handle, [](tConfigurable& user) { user.popConfiguration(); },
      [](tKernelInstance& kernel) { kernel.popConfiguration(); });
}

}  // namespace nTOVAL100
