#include "tCTFTraceDestination.h"

#include <cstring>

#include "../config/tInquireWriter.h"
#include "tTrace.h"

namespace nTOVAL100 {

namespace {
// size - 1 as a 32-bit capacity: a size of 0 or less has no room, a larger one than 32 bits hold
// is used up to what they hold.
std::int32_t capacityOf(long size) {
  if (size <= 0) return -1;
  return size - 1 > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<std::int32_t>(size - 1);
}
}  // namespace

tCTFTraceDestination::tCTFTraceDestination(char* buffer, long& index, long size, tStatus2*)
    : _buffer(buffer), _index(&index), _capacity(capacityOf(size)) {
  if (_buffer != nullptr && _hasRoom()) _buffer[_capacity] = '\0';
}

tCTFTraceDestination::~tCTFTraceDestination() {
  tTrace& trace = tTrace::getInstance();
  if (trace.getDestination() == this) trace.configure("--destination mox");
}

iTraceDestination& tCTFTraceDestination::put(const char* text) {
  if (_buffer == nullptr || text == nullptr || !_hasRoom()) return *this;
  // Characters up to the NUL or the end of the room; the NUL itself is copied without counting.
  const std::size_t room = static_cast<std::size_t>(_capacity - *_index);
  const void* nul = std::memchr(text, '\0', room);
  const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : room;
  std::memcpy(_buffer + *_index, text, n);
  *_index += static_cast<long>(n);
  if (nul != nullptr) _buffer[*_index] = '\0';
  return *this;
}

iTraceDestination& tCTFTraceDestination::put(const char* text, unsigned int length) {
  if (_buffer == nullptr || text == nullptr) return *this;
  for (unsigned int i = 0; i < length && _hasRoom(); ++i) {
    _buffer[*_index] = text[i];
    ++*_index;
  }
  return *this;
}

void tCTFTraceDestination::configure(int, char** const) {}

char* tCTFTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  tInquireWriter writer(buffer, size);
  writer.append(" --destination ctf");
  writer.finish(needed);
  return writer.position();
}

unsigned long tCTFTraceDestination::open() { return 1; }

void tCTFTraceDestination::close() {}

const char* tCTFTraceDestination::getDescription() const { return "CTF log file"; }

}  // namespace nTOVAL100
