#include "tStatus2.h"

#include <cstring>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../support/internal/tNumberText.h"
#include "../support/internal/tTextWriter.h"
#include "iStatus2Description.h"

namespace nTOVAL100 {

namespace {

// Byte count of the fixed part that follows the first word of the stream form.
constexpr std::uint32_t kFixedPartBytes = 8;

// Where a description attached to a status without location says it came from.
constexpr const char* kLegacyInterfaceMessage =
    "Status set in code using legacy interface, stack trace reflects where the code exited the interface";

}  // namespace

std::uint32_t tStatus2::_allocate(long code, const char* componentName, const char* fileName, unsigned long lineNumber,
                                  const iStatus2Description* description, bool captureStack) {
  // The names and the description may belong to the implementation being replaced: the new one
  // is made before the old one is released.
  tStatus2Implementation* made =
      tStatus2Implementation::create(code, componentName, fileName, lineNumber, description, captureStack);
  if (_implementation != nullptr) _implementation->release();
  _implementation = made;
  _code = statusCode32(code);
  if (_implementation == nullptr) {
    if (_code >= 0) _code = kStatusMemoryNotAvailable;
    return 0;
  }
  return 1;
}

std::uint32_t tStatus2::_allocateImplementationObject(long code, const char* componentName, const char* fileName,
                                                      unsigned long lineNumber,
                                                      const iStatus2Description* description) {
  return _allocate(code, componentName, fileName, lineNumber, description, true);
}

std::uint32_t tStatus2::_allocateImplementationObjectWithoutStackTrace(long code, const char* componentName,
                                                                       const char* fileName, unsigned long lineNumber,
                                                                       const iStatus2Description* description) {
  return _allocate(code, componentName, fileName, lineNumber, description, false);
}

std::uint32_t tStatus2::_assign(const tStatus2& other) {
  tStatus2Implementation* shared = other._implementation;
  if (shared != nullptr) shared->addRef();
  if (_implementation != nullptr) _implementation->release();
  _implementation = shared;
  _code = other._code;
  return 1;
}

std::uint32_t tStatus2::setDescription(const iStatus2Description& description) {
  if (getCode() == 0) return 0;
  if (_implementation != nullptr) {
    if (_implementation->getDescription() != nullptr) return 0;
    return _implementation->setDescription(&description);
  }
  return _allocateImplementationObject(_code, "", kLegacyInterfaceMessage, 0, &description);
}

namespace {

// The pieces of the text before the description.
const char kHead[] = "\ntStatus2 Contents:\n\tError Code = ";
const char kComponent[] = "\n\tComponent Name = ";
const char kFile[] = "\n\tFile Name = ";
const char kLine[] = "\n\tLine Number = ";
const char kDescriptionAddress[] = "\n\tAddress of Status Description = ";
const char kStack[] = "\n\tStack Trace =";
const char kStackEntry[] = "\n\t\t";

// Room the text before the description may need when it is written in place: the pieces, the
// longest numbers and names, and the 16 bytes a hexadecimal number may overwrite.
constexpr unsigned long kInPlaceRoom =
    sizeof kHead + sizeof kComponent + sizeof kFile + sizeof kLine + sizeof kDescriptionAddress + sizeof kStack +
    tStatus2Implementation::kStackDepth * (sizeof kStackEntry + 18) + 18 + tNumberText::kTextSize +
    tStatus2Implementation::kComponentNameSize + tStatus2Implementation::kFileNameSize + tNumberText::kTextSize + 16;

template <std::size_t N>
char* putPiece(char* p, const char (&piece)[N]) {
  std::memcpy(p, piece, N - 1);
  return p + N - 1;
}
char* putField(char* p, const char* field, std::size_t size) {
  const std::size_t length = tTextWriter::fieldLength(field, size);
  std::memcpy(p, field, length);
  return p + length;
}
char* putHex(char* p, std::uint64_t v) {
  *p++ = '0';
  *p++ = 'x';
  return p + tNumberText::hexInPlace(v, p);
}

// The description after the text before it, in the room left before the buffer's last byte.
inline void putDescription(tTextWriter& text, const iStatus2Description* description) {
  if (text.room() > 1 && description != nullptr) {
    text.appendLiteral("\n\t");
    description->toString(text.tail(), text.room() - 1);
  }
  text.finish(nullptr);
}

// The text piece by piece, each cut to the room left: for buffers that may not hold it whole.
void toStringCut(const tStatus2& status, char* buffer, unsigned long size) {
  const tStatus2Implementation* implementation = status.getImplementation();
  tTextWriter text(buffer, size);
  text.appendLiteral(kHead);
  text.appendSigned(status.getCode());
  if (implementation == nullptr) {
    text.appendLiteral("\n");
    text.finish(nullptr);
    return;
  }
  text.appendLiteral(kComponent);
  text.appendField(implementation->getComponentName(), tStatus2Implementation::kComponentNameSize);
  text.appendLiteral(kFile);
  text.appendField(implementation->getFileName(), tStatus2Implementation::kFileNameSize);
  text.appendLiteral(kLine);
  text.appendNumber(implementation->getLineNumber(), 10);
  text.appendLiteral(kDescriptionAddress);
  const iStatus2Description* description = implementation->getDescription();
  text.appendNumber(reinterpret_cast<std::uintptr_t>(description), 16);
  text.appendLiteral(kStack);
  const unsigned __int64* stack = implementation->getStackTrace();
  for (unsigned i = 0; i < tStatus2Implementation::kStackDepth; ++i) {
    text.appendLiteral(kStackEntry);
    text.appendNumber(stack[i], 16);
  }
  putDescription(text, description);
}

}  // namespace

void tStatus2::toString(char* buffer, unsigned long size) const {
  if (buffer == nullptr || size == 0) return;
  if (_implementation == nullptr || size <= kInPlaceRoom) {
    toStringCut(*this, buffer, size);
    return;
  }
  // Room for everything before the description: written in place, the description behind it
  // by a writer for the rest of the buffer.
  char* p = putPiece(buffer, kHead);
  const long code = getCode();
  if (code < 0) *p++ = '-';
  p += tNumberText::decimalInPlace(code < 0 ? 0 - static_cast<std::uint64_t>(code) : static_cast<std::uint64_t>(code),
                                   p);
  p = putPiece(p, kComponent);
  p = putField(p, _implementation->getComponentName(), tStatus2Implementation::kComponentNameSize);
  p = putPiece(p, kFile);
  p = putField(p, _implementation->getFileName(), tStatus2Implementation::kFileNameSize);
  p = putPiece(p, kLine);
  p += tNumberText::decimalInPlace(_implementation->getLineNumber(), p);
  p = putPiece(p, kDescriptionAddress);
  const iStatus2Description* description = _implementation->getDescription();
  p = putHex(p, reinterpret_cast<std::uintptr_t>(description));
  p = putPiece(p, kStack);
  const unsigned __int64* stack = _implementation->getStackTrace();
  for (unsigned i = 0; i < tStatus2Implementation::kStackDepth; ++i) p = putHex(putPiece(p, kStackEntry), stack[i]);
  tTextWriter rest(p, size - static_cast<unsigned long>(p - buffer));
  putDescription(rest, description);
}

void tStatus2::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (status < 0) return;
  writer.writeU32(kFixedPartBytes, status);
  writer.writeI32(static_cast<std::int32_t>(getCode()), status);
  writer.writeU32(_implementation != nullptr ? 1 : 0, status);
  if (_implementation != nullptr) _implementation->writeExternal(writer, status);
}

void tStatus2::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  if (status < 0) return;
  if (_implementation != nullptr) {
    _implementation->release();
    _implementation = nullptr;
  }
  const std::uint32_t fixedBytes = reader.readU32(status);
  const long code = statusCode32(reader.readI32(status));
  const std::uint32_t present = reader.readU32(status);
  if (fixedBytes > kFixedPartBytes) {
    long local = 0;
    for (std::uint32_t i = kFixedPartBytes; i < fixedBytes && local == 0; ++i) reader.readU8(local);
    foldStatus(status, local);
  }
  _code = code;
  if (present == 0) return;
  _implementation = tStatus2Implementation::create(code, "", "", 0, nullptr, true);
  if (_implementation == nullptr) {
    if (_code >= 0) _code = kStatusMemoryNotAvailable;
    // The implementation's bytes are read into an object on the stack and dropped, so that what
    // follows in the stream is read in its place; the caller learns that the status is not whole.
    {
      tStatus2Implementation skipped(code, "", "", 0, nullptr, false);
      skipped.readExternal(reader, status);
    }
    if (status >= 0) status = kStatusMemoryNotAvailable;
    return;
  }
  _implementation->readExternal(reader, status);
}

}  // namespace nTOVAL100
