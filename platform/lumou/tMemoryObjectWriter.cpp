/*
 * Encodes values into one contiguous buffer that grows by doubling. The write methods check
 * status, then pass their bytes to append, the only place that enlarges the buffer.
 * Variable-length data is preceded by its length; for an object that length is unknown until its
 * body is written, so writeObject reserves the field and fills it in afterwards. Growth frees the
 * old buffer, so a pointer from getData is good only until the next write.
 */
#include "tMemoryObjectWriter.h"

#include <cstring>
#include <limits>
#include <new>

#include "iExternalizable.h"
#include "moxMemory.h"
#include "tClass.h"

namespace nLUMO100 {

namespace {
// Must not be 0, or doubling would never progress. A first append of 100 bytes goes from 64 to
// 128.
constexpr std::size_t kInitialCapacity = 64;
}

tMemoryObjectWriter::~tMemoryObjectWriter() { _memDelete(_data); }

// Does not test the incoming status; callers do that. The bytes must not lie in this writer's own
// buffer, which growth frees before they are copied.
bool tMemoryObjectWriter::append(const void* bytes, std::size_t count, long& status) {
  if (count > _capacity - _size) {
    std::size_t capacity = _capacity == 0 ? kInitialCapacity : _capacity;
    while (count > capacity - _size) {
      // Without this check the doubling could wrap to 0 and the loop would never end.
      if (capacity > std::numeric_limits<std::size_t>::max() / 2) {
        lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
        return false;
      }
      capacity *= 2;
    }
    long allocationStatus = 0;
    u8* grown = static_cast<u8*>(_memNewUsingCRT(capacity, 0, &allocationStatus));
    if (grown == nullptr) {
      lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
      return false;
    }
    // _data is still null on the first growth, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (_size != 0) std::memcpy(grown, _data, _size);
    _memDelete(_data);
    _data = grown;
    _capacity = capacity;
  }
  if (count != 0) std::memcpy(_data + _size, bytes, count);
  _size += count;
  return true;
}

void tMemoryObjectWriter::appendLittleEndian(u64 value, unsigned width, long& status) {
  u8 bytes[8];
  for (unsigned i = 0; i < width; ++i) bytes[i] = static_cast<u8>(value >> (8 * i));
  append(bytes, width, status);
}

void tMemoryObjectWriter::writeString(const std::string& value, long& status) {
  if (status < 0) return;
  if (value.size() > std::numeric_limits<u32>::max()) {
    lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
    return;
  }
  writeU32(static_cast<u32>(value.size()), status);
  if (status < 0) return;
  append(value.data(), value.size(), status);
}

void tMemoryObjectWriter::writeWString(const std::wstring& value, long& status) {
  if (status < 0) return;
  // Dividing by 4 keeps the byte length of the characters within a u32 as well as their count.
  if (value.size() > std::numeric_limits<u32>::max() / 4) {
    lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
    return;
  }
  if constexpr (sizeof(wchar_t) >= 4) {
    writeU32(static_cast<u32>(value.size()), status);
    for (wchar_t unit : value) {
      if (status < 0) return;
      writeU32(static_cast<u32>(unit), status);
    }
  } else {
    // UTF-16: a high surrogate followed by a low one is one character.
    const auto pairAt = [&value](std::size_t i) {
      // The mask keeps the top six bits, which tell high surrogates (D800 to DBFF) from low ones
      // (DC00 to DFFF). The bound on i + 1 comes first so that a final high surrogate reads
      // nothing past the text.
      return i + 1 < value.size() && (value[i] & 0xFC00u) == 0xD800u && (value[i + 1] & 0xFC00u) == 0xDC00u;
    };
    u32 characters = 0;
    // Must step exactly as the writing loop does, or the count would not match what follows. A
    // letter and one pair are three units but two characters.
    for (std::size_t i = 0; i < value.size(); i += pairAt(i) ? 2 : 1) ++characters;
    writeU32(characters, status);
    for (std::size_t i = 0; i < value.size() && status >= 0; ++i) {
      u32 point = static_cast<std::uint16_t>(value[i]);
      if (pairAt(i)) {
        // Undoes the reader's split: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        point = 0x10000u + ((point - 0xD800u) << 10) + (static_cast<std::uint16_t>(value[i + 1]) - 0xDC00u);
        ++i;
      }
      writeU32(point, status);
    }
  }
}

void tMemoryObjectWriter::writeU8(u8 value, long& status) {
  if (status < 0) return;
  append(&value, 1, status);
}

void tMemoryObjectWriter::writeI32(i32 value, long& status) { writeU32(static_cast<u32>(value), status); }

void tMemoryObjectWriter::writeU32(u32 value, long& status) {
  if (status < 0) return;
  appendLittleEndian(value, 4, status);
}

void tMemoryObjectWriter::writeI64(i64 value, long& status) { writeU64(static_cast<u64>(value), status); }

void tMemoryObjectWriter::writeU64(u64 value, long& status) {
  if (status < 0) return;
  appendLittleEndian(value, 8, status);
}

void tMemoryObjectWriter::writeF64(f64 value, long& status) {
  u64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  writeU64(bits, status);
}

void tMemoryObjectWriter::writeObject(const iExternalizable& object, long& status) {
  if (status < 0) return;
  std::string name;
  try {
    // Resolved before anything is appended, so an object without a usable class name leaves the
    // stream unchanged.
    name = object.getClass(status).getName(status);
  } catch (const std::bad_alloc&) {
    lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
  }
  if (status < 0) return;
  writeString(name, status);
  // An offset rather than a pointer, because writeExternal may grow the buffer and move it.
  const std::size_t lengthAt = _size;
  writeU32(0, status);
  if (status < 0) return;
  object.writeExternal(*this, status);
  // Leaves out the length field itself: with lengthAt 20 and _size 54 the body is 30 bytes.
  const std::size_t bodyLength = _size - lengthAt - 4;
  if (bodyLength > std::numeric_limits<u32>::max()) {
    lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
    return;
  }
  // Also runs when writeExternal left an error, so the length matches the bytes that were written.
  for (unsigned i = 0; i < 4; ++i) _data[lengthAt + i] = static_cast<u8>(bodyLength >> (8 * i));
}

}  // namespace nLUMO100
