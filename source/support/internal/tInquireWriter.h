// The inquire convention shared by every inquire of the library.
#pragma once

#include <cstdint>

#include "../../tovaluExport.h"

namespace nTOVAL100 {

// Writes a text piece by piece into a caller's buffer of a given size: every piece is copied as
// far as it fits, the text written so far is always NUL-terminated, and the full length is counted
// whether or not it fitted. A null buffer or a size of 0 only counts.
class TOVALU_API tInquireWriter {
 public:
  tInquireWriter(char* buffer, unsigned int size);

  void append(const char* text);
  void append(const char* text, unsigned int length);
  // Appends v in radix 10 (the number text of the trace).
  void appendDecimal(std::uint64_t v);

  // Where a nested writer (for example a destination's inquire) continues, and the room it has
  // there including its terminator. After it wrote under the convention, commit() accounts for it.
  char* tail() const;
  unsigned int room() const;
  // Accounts for a nested piece of fullLength characters (without terminator) written at tail().
  void commit(unsigned int fullLength);

  // Full length of the text so far, without terminator.
  unsigned int length() const { return _length; }

  // Position just after the text written (the terminating NUL when it all fitted).
  char* position() const;

  // Ends the text: sets buffer[size-1] to NUL (when there is a buffer) and stores the full length
  // plus one in *needed when needed is not null.
  void finish(unsigned int* needed);

 private:
  char* _buffer;
  unsigned int _size;
  unsigned int _written = 0;  // characters stored, at most _size - 1
  unsigned int _length = 0;   // characters of the whole text
};

}  // namespace nTOVAL100
