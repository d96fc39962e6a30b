// The bounded writer: every text the library writes into a caller's buffer goes through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tNumberText.h"

namespace nTOVAL100 {

// Writes a text piece by piece into a caller's buffer of a given size: every piece is copied as
// far as it fits, the text written so far is always NUL-terminated, and the full length is counted
// whether or not it fitted. A null buffer or a size of 0 only counts. Nothing is allocated, and
// everything is inline: in a caller that has a buffer, the checks for none fold away.
class tTextWriter {
 public:
  tTextWriter(char* buffer, std::size_t size)
      : _buffer(size > 0 ? buffer : nullptr),
        _limit(buffer == nullptr || size == 0
                   ? 0
                   : static_cast<unsigned int>((size < kLargestSize ? size : kLargestSize) - 1)) {
    if (_buffer != nullptr) _buffer[0] = '\0';
  }

  // A NUL-terminated text; null appends nothing.
  void append(const char* text) {
    if (text != nullptr) append(text, std::strlen(text));
  }
  void append(const char* text, std::size_t length) {
    if (_buffer != nullptr) {
      const unsigned int room = _limit - _written;
      const unsigned int n = length < room ? static_cast<unsigned int>(length) : room;
      std::memcpy(_buffer + _written, text, n);
      _written += n;
      _buffer[_written] = '\0';
    }
    _length += static_cast<unsigned int>(length);
  }
  // A string literal: its length is known, so it is copied with moves of that size. Only for
  // literals: a character array is taken whole, up to its last byte.
  template <std::size_t N>
  void appendLiteral(const char (&literal)[N]) {
    constexpr unsigned int n = static_cast<unsigned int>(N - 1);
    if (n > _limit - _written || _buffer == nullptr) return append(literal, n);
    std::memcpy(_buffer + _written, literal, n);
    _written += n;
    _buffer[_written] = '\0';
    _length += n;
  }
  // A text held in a field of size bytes, which need not be terminated.
  void appendField(const char* field, std::size_t size) { append(field, fieldLength(field, size)); }
  // v in radix, as the library writes numbers (tNumberText::format): formatted in place when the
  // longest number text fits, else through a scratch area.
  void appendNumber(std::uint64_t v, unsigned long radix) {
    if (_limit - _written < tNumberText::kTextSize) return _appendNumberCut(v, radix);
    _placed(tNumberText::format(v, radix, _buffer + _written));
  }
  void appendDecimal(std::uint64_t v) { appendNumber(v, 10); }
  // v in radix, "-" before the magnitude of a negative value.
  void appendSigned(std::int64_t v, unsigned long radix = 10) {
    if (_limit - _written < tNumberText::kTextSize) return _appendSignedCut(v, radix);
    _placed(tNumberText::formatSigned(v, radix, _buffer + _written));
  }

  // Where a nested writer (for example a destination's inquire) continues, and the room it has
  // there including its terminator; null and 0 for a writer that only counts. After it wrote
  // under the convention, commit() accounts for it.
  char* tail() const { return _buffer != nullptr ? _buffer + _written : nullptr; }
  unsigned int room() const { return _buffer != nullptr ? _limit - _written + 1 : 0; }
  // Accounts for a nested piece of fullLength characters (without terminator) written at tail().
  void commit(std::size_t fullLength) {
    if (_buffer != nullptr) {
      const unsigned int room = _limit - _written;
      _written += fullLength < room ? static_cast<unsigned int>(fullLength) : room;
      _buffer[_written] = '\0';
    }
    _length += static_cast<unsigned int>(fullLength);
  }

  // Full length of the text so far, without terminator.
  unsigned int length() const { return _length; }

  // Position just after the text written (the terminating NUL when it all fitted).
  char* position() const { return tail(); }

  // Ends the text: sets the buffer's last byte to NUL (when there is a buffer) and stores the
  // full length plus one in *needed when needed is not null.
  void finish(unsigned int* needed) {
    if (_buffer != nullptr) _buffer[_limit] = '\0';
    if (needed != nullptr) *needed = _length + 1;
  }

  // The length of the text in a field of size bytes: up to its first NUL, else all of it.
  static std::size_t fieldLength(const char* field, std::size_t size) {
    const void* end = std::memchr(field, '\0', size);
    return end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
  }

 private:
  // The most a writer holds: its lengths are counted in unsigned int.
  static constexpr std::size_t kLargestSize = 0xFFFFFFFFu;

  // Accounts for n characters a formatter wrote and terminated at the tail.
  void _placed(unsigned int n) {
    _written += n;
    _length += n;
  }
  // Numbers through a scratch area, for a tail that may not hold the longest number text.
  void _appendNumberCut(std::uint64_t v, unsigned long radix) {
    char text[tNumberText::kTextSize];
    append(text, tNumberText::format(v, radix, text));
  }
  void _appendSignedCut(std::int64_t v, unsigned long radix) {
    char text[tNumberText::kTextSize];
    append(text, tNumberText::formatSigned(v, radix, text));
  }

  char* _buffer;              // null for a writer that only counts
  unsigned int _limit;        // characters the buffer holds besides its terminator
  unsigned int _written = 0;  // characters stored, at most _limit
  unsigned int _length = 0;   // characters of the whole text
};

}  // namespace nTOVAL100
