#include "tStatus2Implementation.h"

#include <cstring>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/moxDiagnostics.h"
#include "../platform/moxMemory.h"
#include "brokerObjects.h"
#include "iStatus2Description.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

namespace {

// Byte count of the fixed part of the stream form, with and without the high-halves word.
constexpr std::uint32_t kFixedPartBytes = 181;
// 24 + 101 name bytes, 4 for the line, 10 * 4 for the lower stack halves, 4 for the code and 4 for
// the description flag make 177; the high-halves word makes 181. The count word itself is not
// included.
constexpr std::uint32_t kFixedPartBytesWithoutHighHalves = 177;

// Stores the last at most size - 1 characters of text, zero-filled behind it.
void storeTail(char* target, unsigned size, const char* text) {
  std::memset(target, 0, size);
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  // The end of a path tells more than its start: with size 24, a 30-character text keeps 23
  // characters from offset 7, and the zero fill supplies the NUL.
  const std::size_t keep = length < size - 1 ? length : size - 1;
  std::memcpy(target, text + (length - keep), keep);
}

// A clone of description as an iStatus2Description, or null; failures stay here.
iStatus2Description* cloneDescription(const iStatus2Description* description) {
  if (description == nullptr) return nullptr;
  long status = 0;
  return copyThroughInterface<iStatus2Description>(*description, status);
}

// Reads and drops count bytes; stops where the stream ends (its warning goes to status).
void dropBytes(nLUMO100::iObjectReader& reader, std::uint64_t count, long& status) {
  long local = 0;
  // A local status lets the loop run although the caller's status already holds a warning; any
  // nonzero result of a read ends it.
  for (std::uint64_t i = 0; i < count && local == 0; ++i) reader.readU8(local);
  foldStatus(status, local);
}

}  // namespace

void* tStatus2Implementation::operator new(std::size_t size, long* status) noexcept {
  return _memNewUsingCRT(size, 0, status);
}
void tStatus2Implementation::operator delete(void* block) noexcept { _memDelete(block); }
void tStatus2Implementation::operator delete(void* block, long*) noexcept { _memDelete(block); }

tStatus2Implementation* tStatus2Implementation::create(long code, const char* componentName, const char* fileName,
                                                       unsigned long lineNumber, const iStatus2Description* description,
                                                       bool captureStack) {
  long status = 0;
  return new (&status) tStatus2Implementation(code, componentName, fileName, lineNumber, description, captureStack);
}

tStatus2Implementation::tStatus2Implementation(long code, const char* componentName, const char* fileName,
                                               unsigned long lineNumber, const iStatus2Description* description,
                                               bool captureStack)
    : _referenceCount(1),
      _lineNumber(static_cast<std::uint32_t>(lineNumber)),
      _stackTrace{},
      _description(nullptr),
      _code(statusCode32(code)) {
  storeTail(_componentName, kComponentNameSize, componentName);
  storeTail(_fileName, kFileNameSize, fileName);
  // Without a capture the ten entries keep the zeros from the initializer list.
  if (captureStack) _moxGetCallStack(kStackDepth, 0, _stackTrace);
  _description = cloneDescription(description);
}

tStatus2Implementation::~tStatus2Implementation() { deleteThroughBroker(_description); }

void tStatus2Implementation::addRef() { ++_referenceCount; }

void tStatus2Implementation::release() {
  if (--_referenceCount == 0) delete this;
}

const char* tStatus2Implementation::getComponentName() const { return _componentName; }
const char* tStatus2Implementation::getFileName() const { return _fileName; }
unsigned long tStatus2Implementation::getLineNumber() const { return _lineNumber; }
const unsigned __int64* tStatus2Implementation::getStackTrace() const { return _stackTrace; }
const iStatus2Description* tStatus2Implementation::getDescription() const { return _description; }
long tStatus2Implementation::getCode() const { return _code; }

std::uint32_t tStatus2Implementation::setDescription(const iStatus2Description* description) {
  // Cloning comes before deleting, so a failed clone or a null argument keeps the old description,
  // and passing the object's own description works.
  iStatus2Description* copy = cloneDescription(description);
  if (copy == nullptr) return 0;
  deleteThroughBroker(_description);
  _description = copy;
  return 1;
}

void tStatus2Implementation::copyStackTrace(unsigned __int64 out[kStackDepth]) const {
  // The size comes from the member because out is really a pointer; the caller provides room for
  // all ten entries.
  std::memcpy(out, _stackTrace, sizeof _stackTrace);
}

void tStatus2Implementation::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  if (status < 0) return;
  writer.writeU32(kFixedPartBytes, status);
  for (char c : _componentName) writer.writeU8(static_cast<nLUMO100::u8>(c), status);
  for (char c : _fileName) writer.writeU8(static_cast<nLUMO100::u8>(c), status);
  writer.writeU32(_lineNumber, status);
  // Entries are split to keep the fixed part at 32 bits each: 0x00007FF612345678 writes 0x12345678
  // here and 0x00007FF6 after the description.
  for (unsigned __int64 entry : _stackTrace) writer.writeU32(static_cast<std::uint32_t>(entry), status);
  writer.writeI32(static_cast<std::int32_t>(_code), status);
  writer.writeU32(_description != nullptr ? 1 : 0, status);
  writer.writeU32(1, status);
  if (_description != nullptr) writer.writeObject(*_description, status);
  for (unsigned __int64 entry : _stackTrace) writer.writeU32(static_cast<std::uint32_t>(entry >> 32), status);
}

void tStatus2Implementation::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  const std::uint32_t fixedBytes = reader.readU32(status);
  if (status < 0) return;
  for (char& c : _componentName) c = static_cast<char>(reader.readU8(status));
  for (char& c : _fileName) c = static_cast<char>(reader.readU8(status));
  // The names are text whatever the stream held.
  _componentName[kComponentNameSize - 1] = '\0';
  _fileName[kFileNameSize - 1] = '\0';
  _lineNumber = reader.readU32(status);
  // Assigning a 32-bit value also clears the upper half, so a stream without high halves leaves no
  // remains of an earlier trace.
  for (unsigned __int64& entry : _stackTrace) entry = reader.readU32(status);
  _code = statusCode32(reader.readI32(status));
  const std::uint32_t hasDescription = reader.readU32(status);
  std::uint32_t hasHighHalves = 0;
  // The count selects the form: 177 has no high-halves word, 181 has it, and 185 has it plus 4
  // unknown bytes that are dropped so that the description is read from the right position.
  if (fixedBytes >= kFixedPartBytes) {
    hasHighHalves = reader.readU32(status);
    dropBytes(reader, fixedBytes - kFixedPartBytes, status);
  }
  static_assert(kFixedPartBytes - kFixedPartBytesWithoutHighHalves == 4, "the high-halves word is a u32");

  if (hasDescription != 0 && status >= 0) {
    // A separate status keeps a failed description from marking the whole read as failed.
    long objectStatus = status;
    nLUMO100::iExternalizable* object = reader.readObject(objectStatus);
    auto* description =
        object != nullptr
            ? static_cast<iStatus2Description*>(object->___CPPKRLDynamicCast(&iStatus2Description::___classID))
            : nullptr;
    // What goes wrong with the description stays with it, except memory running out: a
    // description that could not be made or read whole is dropped, and the caller learns that the
    // status was not read whole.
    if (objectStatus == kStatusMemoryNotAvailable) {
      // Clearing the pointer sends the object to the delete branch below, and the previous
      // description stays.
      description = nullptr;
      foldStatus(status, kStatusMemoryNotAvailable);
    }
    if (description != nullptr) {
      deleteThroughBroker(_description);
      _description = description;
    } else {
      deleteThroughBroker(object);
    }
  }
  if (hasHighHalves != 0) {
    for (unsigned __int64& entry : _stackTrace) {
      // The lower half read earlier is kept and the upper one added: 0x12345678 and 0x00007FF6
      // give 0x00007FF612345678 again.
      entry = (entry & 0xFFFFFFFFu) | (static_cast<unsigned __int64>(reader.readU32(status)) << 32);
    }
  }
}

}  // namespace nTOVAL100
