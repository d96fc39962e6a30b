#include "tMemoryObjectReader.h"

#include <cstring>
#include <new>

#include "iExternalizable.h"
#include "tClass.h"
#include "tObject.h"

namespace nLUMO100 {

// Defined here as well, so that a DLL exports it to callers that bind it to a reference.
constexpr unsigned tMemoryObjectReader::kMaxNesting;

void tMemoryObjectReader::exhaust(long& status) {
  // The warning is positive and does not trip the status < 0 checks; it is the position at the end
  // that makes later reads come back empty.
  _position = _size;
  lumoFoldStatus(status, kLumoStatusStreamLimit);
}

bool tMemoryObjectReader::take(std::size_t count, const u8*& bytes, long& status) {
  if (status < 0) return false;
  // Compares with the remainder because _position + count could wrap. With size 10 and position 8,
  // a count of 4 exceeds 2 and exhausts the stream.
  if (count > _size - _position) {
    exhaust(status);
    return false;
  }
  bytes = _data + _position;
  _position += count;
  return true;
}

bool tMemoryObjectReader::readLittleEndian(unsigned width, u64& value, long& status) {
  const u8* bytes = nullptr;
  // Zeroed before the attempt, since readU8, readU32 and readU64 return the value without testing
  // the result.
  value = 0;
  if (!take(width, bytes, status)) return false;
  // Widened before shifting, as a shift of up to 56 bits does not fit an int. The bytes 34 12 00
  // 00 give 0x1234 on any host.
  for (unsigned i = 0; i < width; ++i) value |= static_cast<u64>(bytes[i]) << (8 * i);
  return true;
}

bool tMemoryObjectReader::readCount(std::size_t unitSize, std::size_t& count, long& status) {
  u64 declared = 0;
  count = 0;
  if (!readLittleEndian(4, declared, status)) return false;
  // Divides instead of multiplying the declared count, so nothing can overflow; unitSize must not
  // be 0. With 10 bytes left and units of 4, a count of 2 passes and 3 is refused.
  if (declared > (_size - _position) / unitSize) {
    exhaust(status);
    return false;
  }
  count = static_cast<std::size_t>(declared);
  return true;
}

std::string tMemoryObjectReader::readString(long& status) {
  std::size_t count = 0;
  if (!readCount(1, count, status)) return std::string();
  const u8* bytes = _data + _position;
  // Advanced before the allocation, so running out of memory still leaves the reader at the next
  // value.
  _position += count;
  try {
    return std::string(reinterpret_cast<const char*>(bytes), count);
  } catch (const std::bad_alloc&) {
    lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
    return std::string();
  }
}

std::wstring tMemoryObjectReader::readWString(long& status) {
  std::size_t count = 0;
  if (!readCount(4, count, status)) return std::wstring();
  // Lets the handler below step over the whole string when an allocation fails partway; surrogate
  // pairs can outgrow the reserved length.
  const std::size_t end = _position + 4 * count;
  std::wstring value;
  try {
    value.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      u64 point = 0;
      readLittleEndian(4, point, status);
      if constexpr (sizeof(wchar_t) >= 4) {
        value.push_back(static_cast<wchar_t>(point));
      } else if (point < 0x10000u) {
        value.push_back(static_cast<wchar_t>(point));
      } else if (point <= 0x10FFFFu) {
        // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        point -= 0x10000u;
        value.push_back(static_cast<wchar_t>(0xD800u + (point >> 10)));
        value.push_back(static_cast<wchar_t>(0xDC00u + (point & 0x3FFu)));
      } else {
        value.push_back(static_cast<wchar_t>(0xFFFDu));  // no UTF-16 form
      }
    }
  } catch (const std::bad_alloc&) {
    _position = end;
    lumoFoldStatus(status, kLumoStatusMemoryNotAvailable);
    return std::wstring();
  }
  return value;
}

u8 tMemoryObjectReader::readU8(long& status) {
  u64 value = 0;
  readLittleEndian(1, value, status);
  return static_cast<u8>(value);
}

i32 tMemoryObjectReader::readI32(long& status) { return static_cast<i32>(readU32(status)); }

u32 tMemoryObjectReader::readU32(long& status) {
  u64 value = 0;
  readLittleEndian(4, value, status);
  return static_cast<u32>(value);
}

i64 tMemoryObjectReader::readI64(long& status) { return static_cast<i64>(readU64(status)); }

u64 tMemoryObjectReader::readU64(long& status) {
  u64 value = 0;
  readLittleEndian(8, value, status);
  return value;
}

f64 tMemoryObjectReader::readF64(long& status) {
  const u64 bits = readU64(status);
  f64 value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

iExternalizable* tMemoryObjectReader::readObject(long& status) {
  if (status < 0) return nullptr;
  std::size_t nameLength = 0;
  if (!readCount(1, nameLength, status)) return nullptr;
  const char* nameBytes = reinterpret_cast<const char*>(_data + _position);
  _position += nameLength;
  std::size_t bodyLength = 0;
  if (!readCount(1, bodyLength, status)) return nullptr;
  // From here on the body is skipped whatever happens to it.
  const u8* body = _data + _position;
  _position += bodyLength;
  if (_depth + 1 > kMaxNesting) {
    lumoFoldStatus(status, kLumoStatusStreamLimit);
    return nullptr;
  }

  long local = 0;
  tClass objectClass;
  try {
    objectClass = tClass::forName(std::string(nameBytes, nameLength), local);
  } catch (const std::bad_alloc&) {
    local = kLumoStatusMemoryNotAvailable;
  }
  tObject* object = local < 0 ? nullptr : objectClass.newInstance(local);
  iExternalizable* externalizable = nullptr;
  if (object != nullptr && local >= 0) {
    externalizable = static_cast<iExternalizable*>(object->___CPPKRLDynamicCast(&iExternalizable::___classID));
  }
  if (externalizable == nullptr) {
    if (object != nullptr) {
      long deletion = 0;
      objectClass.deleteInstance(object, deletion);
    }
    // A class that is registered but could not be made for lack of memory is no unknown class:
    // the caller learns that memory ran out, not that the object may be skipped.
    lumoFoldStatus(status,
                   local == kLumoStatusMemoryNotAvailable ? kLumoStatusMemoryNotAvailable : kLumoStatusClassNotFound);
    return nullptr;
  }
  object->setTObjectClass(objectClass, local);

  tMemoryObjectReader bodyReader(body, bodyLength, _depth + 1);
  externalizable->readExternal(bodyReader, status);
  return externalizable;
}

}  // namespace nLUMO100
