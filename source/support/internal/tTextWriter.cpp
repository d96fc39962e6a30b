/*
 * Builds a text piece by piece in a buffer of fixed size, cutting what does not fit but still
 * counting it. Appending and committing move two counters: _written stops at _limit, while _length
 * keeps counting, so finish can report the size a whole copy needs. Without a usable buffer the
 * text goes to _spare with a limit of 0, so later calls need no null check.
 */
#include "tTextWriter.h"

#include "tNumberText.h"

namespace nTOVAL100 {

namespace {

// The most a writer holds: its lengths are counted in unsigned int.
constexpr std::size_t kLargestSize = 0xFFFFFFFFu;

}  // namespace

tTextWriter::tTextWriter(char* buffer, std::size_t size)
    : _buffer(buffer != nullptr && size > 0 ? buffer : &_spare),
      _limit(buffer != nullptr && size > 0 ? static_cast<unsigned int>((size < kLargestSize ? size : kLargestSize) - 1)
                                           : 0) {
  _buffer[0] = '\0';
}

void tTextWriter::append(const char* text) {
  if (text != nullptr) append(text, std::strlen(text));
}

void tTextWriter::append(const char* text, std::size_t length) {
  // _written never passes _limit, so this cannot wrap. With a limit of 7 and 5 written, a piece of
  // 4 stores 2 and counts 4.
  const unsigned int room = _limit - _written;
  const unsigned int n = length < room ? static_cast<unsigned int>(length) : room;
  if (n > 0) std::memcpy(_buffer + _written, text, n);
  _written += n;
  _buffer[_written] = '\0';
  _length += static_cast<unsigned int>(length);
}

void tTextWriter::appendNumber(std::uint64_t v, unsigned long radix) {
  // The formatter is given no size, so it writes in place only when the longest number text fits.
  if (_limit - _written >= tNumberText::kTextSize) {
    const unsigned int n = tNumberText::format(v, radix, _buffer + _written);
    _written += n;
    _length += n;
    return;
  }
  char text[tNumberText::kTextSize];
  append(text, tNumberText::format(v, radix, text));
}

void tTextWriter::appendSigned(std::int64_t v, unsigned long radix) {
  if (_limit - _written >= tNumberText::kTextSize) {
    const unsigned int n = tNumberText::formatSigned(v, radix, _buffer + _written);
    _written += n;
    _length += n;
    return;
  }
  char text[tNumberText::kTextSize];
  append(text, tNumberText::formatSigned(v, radix, text));
}

void tTextWriter::commit(std::size_t fullLength) {
  const unsigned int room = _limit - _written;
  _written += fullLength < room ? static_cast<unsigned int>(fullLength) : room;
  _buffer[_written] = '\0';
  _length += static_cast<unsigned int>(fullLength);
}

void tTextWriter::finish(unsigned int* needed) {
  _buffer[_limit] = '\0';
  if (needed != nullptr) *needed = _length + 1;
}

}  // namespace nTOVAL100
