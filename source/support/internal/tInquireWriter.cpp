#include "tInquireWriter.h"

#include <cstring>

#include "tNumberText.h"

namespace nTOVAL100 {

tInquireWriter::tInquireWriter(char* buffer, unsigned int size)
    : _buffer(size > 0 ? buffer : nullptr), _size(buffer != nullptr ? size : 0) {
  if (_buffer != nullptr) _buffer[0] = '\0';
}

void tInquireWriter::append(const char* text) {
  if (text != nullptr) append(text, static_cast<unsigned int>(std::strlen(text)));
}

void tInquireWriter::append(const char* text, unsigned int length) {
  if (_buffer != nullptr) {
    const unsigned int room = _size - 1 - _written;
    const unsigned int n = length < room ? length : room;
    std::memcpy(_buffer + _written, text, n);
    _written += n;
    _buffer[_written] = '\0';
  }
  _length += length;
}

void tInquireWriter::appendDecimal(std::uint64_t v) {
  char digits[tNumberText::kTextSize];
  append(digits, tNumberText::format(v, 10, digits));
}

char* tInquireWriter::tail() const { return _buffer != nullptr ? _buffer + _written : nullptr; }

unsigned int tInquireWriter::room() const { return _buffer != nullptr ? _size - _written : 0; }

void tInquireWriter::commit(unsigned int fullLength) {
  if (_buffer != nullptr) {
    const unsigned int room = _size - 1 - _written;
    _written += fullLength < room ? fullLength : room;
    _buffer[_written] = '\0';
  }
  _length += fullLength;
}

char* tInquireWriter::position() const { return tail(); }

void tInquireWriter::finish(unsigned int* needed) {
  if (_buffer != nullptr) _buffer[_size - 1] = '\0';
  if (needed != nullptr) *needed = _length + 1;
}

}  // namespace nTOVAL100
