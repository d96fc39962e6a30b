#include "tCTFTraceDestination.h"

#include <cstring>

#include "../support/internal/tReaderEpochs.h"
#include "tTrace.h"

namespace nTOVAL100 {

namespace {
// size - 1 as a 32-bit capacity: a size of 0 or less has no room, a larger one than 32 bits hold
// is used up to what they hold.
std::int32_t capacityOf(long size) {
  if (size <= 0) return -1;
  return size - 1 > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<std::int32_t>(size - 1);
}

// Several threads may put at once (with the line lock off each assembles its lines on its own), and
// the index is the caller's plain long, so it is only touched through atomic operations on it.
// A writer first claims its bytes by moving the index past them, then copies into the claim; the
// claims of concurrent writers are disjoint and all lie below the capacity.

// Claims measure(room) bytes at the index, room being what is left from it to the capacity.
// Returns where the claim starts, or -1 (nothing claimed) when the index is outside the room.
template <typename tMeasure>
long claim(long* index, std::int32_t capacity, std::size_t& count, tMeasure measure) {
  long start = __atomic_load_n(index, __ATOMIC_RELAXED);
  for (;;) {
    if (start < 0 || start >= capacity) return -1;
    count = measure(static_cast<std::size_t>(capacity - start));
    if (__atomic_compare_exchange_n(index, &start, start + static_cast<long>(count), false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_RELAXED)) {
      return start;
    }
  }
}

// Copies a claim. Its first byte is where the writer of the claim before may still put its NUL,
// so that byte (and only that one) is stored atomically. It is stored right after the claim, which
// (a locked instruction) no later store passes.
void copyClaimed(char* to, const char* from, std::size_t count) {
  if (count == 0) return;
  __atomic_store_n(to, from[0], __ATOMIC_RELAXED);
  std::memcpy(to + 1, from + 1, count - 1);
}

// Puts the NUL after a claim that ended at end, so that the buffer reads as a text up to the
// index. A claim made at end by another writer in the meantime owns that byte: the NUL then gives
// back the byte it replaced, unless that writer has stored its own byte since. A NUL already
// there (a cleared buffer) is left as it is.
void terminateAt(char* buffer, long* index, long end) {
  char* const at = buffer + end;
  if (__atomic_load_n(index, __ATOMIC_SEQ_CST) != end || __atomic_load_n(at, __ATOMIC_RELAXED) == '\0') return;
  const char replaced = __atomic_exchange_n(at, '\0', __ATOMIC_SEQ_CST);
  if (__atomic_load_n(index, __ATOMIC_SEQ_CST) == end) return;
  char nul = '\0';
  __atomic_compare_exchange_n(at, &nul, replaced, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED);
}

}  // namespace

tCTFTraceDestination::tCTFTraceDestination(char* buffer, long& index, long size, tStatus2*)
    : _buffer(buffer), _index(&index), _capacity(capacityOf(size)) {
  if (_buffer != nullptr && _hasRoom()) _buffer[_capacity] = '\0';
}

tCTFTraceDestination::~tCTFTraceDestination() {
  tTrace& trace = tTrace::getInstance();
  // The switch waits for the lines still being written into this buffer. One that is not current
  // may still be in use by a line that picked it up before the trace let go of it otherwise (its
  // stop at exit): that line is waited for here.
  if (trace.getDestination() == this) {
    trace.configure("--destination mox");
  } else {
    tReaderEpochs::waitForReaders();
  }
}

iTraceDestination& tCTFTraceDestination::put(const char* text) {
  if (_buffer == nullptr || text == nullptr) return *this;
  // Characters up to the NUL or the end of the room; the NUL itself follows them uncounted.
  bool terminated = false;
  std::size_t count = 0;
  const long start = claim(_index, _capacity, count, [&](std::size_t room) {
    const void* nul = std::memchr(text, '\0', room);
    terminated = nul != nullptr;
    return terminated ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : room;
  });
  if (start < 0) return *this;
  copyClaimed(_buffer + start, text, count);
  if (terminated) terminateAt(_buffer, _index, start + static_cast<long>(count));
  return *this;
}

iTraceDestination& tCTFTraceDestination::put(const char* text, unsigned int length) {
  if (_buffer == nullptr || text == nullptr) return *this;
  std::size_t count = 0;
  const long start =
      claim(_index, _capacity, count, [length](std::size_t room) { return room < length ? room : length; });
  if (start >= 0) copyClaimed(_buffer + start, text, count);
  return *this;
}

char* tCTFTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  return inquireText(" --destination ctf", buffer, size, needed);
}

const char* tCTFTraceDestination::getDescription() const { return "CTF log file"; }

}  // namespace nTOVAL100
