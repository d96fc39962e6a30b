// Binary object stream over a memory range, the counterpart of tMemoryObjectWriter.
// Reading is total: a read past the end returns zero or an empty value and leaves the warning
// 88800; an object whose class cannot be made is skipped and gives -88302; an object body is read
// through a reader bounded to that body; nesting deeper than kMaxNesting stops with 88800; no
// count or length makes the reader allocate more than the bytes that remain. Reads with a
// negative status read nothing and return zero or an empty value.
#pragma once

#include <cstddef>

#include "iObjectReader.h"

namespace nLUMO100 {

class LUMOU_API tMemoryObjectReader : public iObjectReader {
 public:
  static constexpr unsigned kMaxNesting = 16;

  tMemoryObjectReader(const void* data, std::size_t size) : tMemoryObjectReader(data, size, 0) {}
  tMemoryObjectReader(const tMemoryObjectReader&) = delete;
  tMemoryObjectReader& operator=(const tMemoryObjectReader&) = delete;

  std::string readString(long& status) override;
  std::wstring readWString(long& status) override;
  u8 readU8(long& status) override;
  i32 readI32(long& status) override;
  u32 readU32(long& status) override;
  i64 readI64(long& status) override;
  u64 readU64(long& status) override;
  f64 readF64(long& status) override;
  iExternalizable* readObject(long& status) override;

  std::size_t getPosition() const { return _position; }
  std::size_t getRemaining() const { return _size - _position; }

 private:
  tMemoryObjectReader(const void* data, std::size_t size, unsigned depth)
      : _data(static_cast<const u8*>(data)), _size(data != nullptr ? size : 0), _depth(depth) {}

  // Marks the stream as exhausted: position at the end, warning 88800.
  void exhaust(long& status);
  // Takes count bytes; false (and exhausted) when fewer remain.
  bool take(std::size_t count, const u8*& bytes, long& status);
  bool readLittleEndian(unsigned width, u64& value, long& status);
  // Reads a u32 count of units of unitSize bytes; false when they cannot all be there.
  bool readCount(std::size_t unitSize, std::size_t& count, long& status);

  const u8* _data;
  std::size_t _size;
  std::size_t _position = 0;
  unsigned _depth;
};

}  // namespace nLUMO100
