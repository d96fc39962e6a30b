// The binary object stream reader: any bytes read as a status value and as a sequence of objects
// of the registered classes. Whatever is read cleanly writes back to a stream that reads and
// writes again to the same bytes.
#include <cstring>
#include <vector>

#include "fuzzSupport.h"
#include "sampleObject.h"
#include "status/tStatus2.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "testDescription.h"

using nLUMO100::iExternalizable;
using nLUMO100::tMemoryObjectReader;
using nLUMO100::tMemoryObjectWriter;
using nLUMO100::u8;
using nTOVAL100::tStatus2;
using Bytes = std::vector<u8>;

namespace {

// Upper bound on the objects read from one input (each read consumes at least 8 bytes anyway).
constexpr int kMaxObjects = 64;

// Returns a copy, so the bytes outlive the writer. An empty writer is answered before getData() is
// called, so its pointer does not matter.
Bytes bytesOf(const tMemoryObjectWriter& writer) {
  return writer.getSize() == 0 ? Bytes() : Bytes(writer.getData(), writer.getData() + writer.getSize());
}

Bytes write(const tStatus2& value) {
  tMemoryObjectWriter writer;
  long status = 0;
  value.writeExternal(writer, status);
  TOVALU_FUZZ_CHECK(status == 0);
  return bytesOf(writer);
}

// Goes through writeObject, not writeExternal, because the result must be readable by readObject.
Bytes write(const iExternalizable& object) {
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeObject(object, status);
  TOVALU_FUZZ_CHECK(status == 0);
  return bytesOf(writer);
}

void readStatus(const std::uint8_t* data, std::size_t size, bool roundTrip) {
  tStatus2 value;
  tMemoryObjectReader reader(data, size);
  long status = 0;
  value.readExternal(reader, status);
  TOVALU_FUZZ_CHECK(reader.getPosition() <= size);

  // A failed read must leave a printable value too, so this runs before status is looked at. The
  // 0x7f fill means that a NUL found in the area was put there by toString.
  for (unsigned long textSize : {0ul, 1ul, 17ul, 1024ul}) {
    std::vector<char> text(textSize, '\x7f');
    value.toString(textSize > 0 ? text.data() : nullptr, textSize);
    if (textSize > 0) TOVALU_FUZZ_CHECK(std::memchr(text.data(), '\0', textSize) != nullptr);
  }
  if (status != 0 || !roundTrip) return;

  // The two written forms are compared with each other, not with the input.
  const Bytes first = write(value);
  tStatus2 again;
  tMemoryObjectReader replay(first.data(), first.size());
  again.readExternal(replay, status);
  TOVALU_FUZZ_CHECK(status == 0 && replay.getRemaining() == 0);
  TOVALU_FUZZ_CHECK(again.getCode() == value.getCode());
  TOVALU_FUZZ_CHECK(write(again) == first);
}

// One status runs through all reads: a negative value ends the loop, while a positive one lets
// reading go on but rules out further round trips.
void readObjects(const std::uint8_t* data, std::size_t size, bool roundTrip) {
  tMemoryObjectReader reader(data, size);
  long status = 0;
  for (int i = 0; i < kMaxObjects && reader.getRemaining() > 0 && status >= 0; ++i) {
    const long before = status;
    iExternalizable* object = reader.readObject(status);
    if (object == nullptr) continue;
    if (roundTrip && status == before && before == 0) {
      const Bytes first = write(*object);
      tMemoryObjectReader replay(first.data(), first.size());
      long replayStatus = 0;
      iExternalizable* copy = replay.readObject(replayStatus);
      TOVALU_FUZZ_CHECK(copy != nullptr && replayStatus == 0 && replay.getRemaining() == 0);
      TOVALU_FUZZ_CHECK(write(*copy) == first);
      lumouTest::deleteThroughClass(copy);
    }
    // The object is released whatever status says, or the leak check in the caller would fail.
    lumouTest::deleteThroughClass(object);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovaluFuzz::tLeakCheck leakCheck;
  const std::uint8_t* const input = data;
  const std::size_t inputSize = size;
  {
    // The fault steps data and size past its selector byte: 0xF3 fails the 4th allocation and
    // leaves the input from byte 1. The block ends this fault before the next one is armed.
    tovaluFuzz::tAllocationFault fault(data, size);
    readStatus(data, size, !fault.active());
  }
  // Without this reset the second fault would take a payload byte as its selector.
  data = input;
  size = inputSize;
  tovaluFuzz::tAllocationFault fault(data, size);
  readObjects(data, size, !fault.active());
  return 0;
}
