// Binary object stream into a growable memory buffer (from the platform allocator).
// Little-endian fixed widths; a narrow string is a u32 byte count and the bytes, a wide string a
// u32 count and one u32 per character (its code point, UTF-32), an object its registered class
// name, a u32 body length and the body its writeExternal wrote.
//
// The wide form is the same whatever the size of wchar_t: where it is 16 bits (Windows) a
// surrogate pair is written as the one code point it encodes and a code point above U+FFFF is
// read back as its pair, so a text written on one system reads back unchanged on the other. A
// surrogate without its partner travels as the unit it is; a value above U+10FFFF, which only a
// 32-bit wchar_t can hold, reads back as U+FFFD where wchar_t is 16 bits.
#pragma once

#include <cstddef>

#include "iObjectWriter.h"

namespace nLUMO100 {

class LUMOU_API tMemoryObjectWriter : public iObjectWriter {
 public:
  tMemoryObjectWriter() = default;
  ~tMemoryObjectWriter() override;
  tMemoryObjectWriter(const tMemoryObjectWriter&) = delete;
  tMemoryObjectWriter& operator=(const tMemoryObjectWriter&) = delete;

  void writeString(const std::string& value, long& status) override;
  void writeWString(const std::wstring& value, long& status) override;
  void writeU8(u8 value, long& status) override;
  void writeI32(i32 value, long& status) override;
  void writeU32(u32 value, long& status) override;
  void writeI64(i64 value, long& status) override;
  void writeU64(u64 value, long& status) override;
  void writeF64(f64 value, long& status) override;
  void writeObject(const iExternalizable& object, long& status) override;

  // The bytes written so far (null while empty).
  const u8* getData() const { return _data; }
  std::size_t getSize() const { return _size; }
  // Empties the stream (the buffer is kept).
  void clear() { _size = 0; }

 private:
  // Appends count bytes; on allocation failure stores -50352 and appends nothing.
  bool append(const void* bytes, std::size_t count, long& status);
  void appendLittleEndian(u64 value, unsigned width, long& status);

  u8* _data = nullptr;
  std::size_t _size = 0;
  std::size_t _capacity = 0;
};

}  // namespace nLUMO100
