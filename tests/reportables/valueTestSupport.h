// Shared pieces of the value reportable tests: a fixture that checks that no platform block
// leaked, and stream helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "failingHeap.h"
#include "moxuTesting.h"
#include "platform/iExternalizable.h"
#include "status/tStatus2.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"

namespace reportableTest {

using tBytes = std::vector<std::uint8_t>;

struct tValueTest : ::testing::Test {
  void SetUp() override { live = moxuTesting::liveBlockCount(); }
  void TearDown() override {
    moxuTesting::resetAllocationFaults();
    failingHeap::reset();
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
  long live = 0;
};

// The bytes object writes through its own writeExternal.
inline tBytes bytesOf(const nLUMO100::iExternalizable& object, long status = 0) {
  nLUMO100::tMemoryObjectWriter writer;
  object.writeExternal(writer, status);
  return tBytes(writer.getData(), writer.getData() + writer.getSize());
}

// object reads bytes through its own readExternal; the reader's position afterwards.
inline std::size_t readInto(nLUMO100::iExternalizable& object, const tBytes& bytes, long& status) {
  nLUMO100::tMemoryObjectReader reader(bytes.data(), bytes.size());
  object.readExternal(reader, status);
  return reader.getPosition();
}

// A reader over bytes that counts the u32 and i32 reads it is asked for, whatever the status.
struct tCountingReader : nLUMO100::tMemoryObjectReader {
  explicit tCountingReader(const tBytes& bytes) : tMemoryObjectReader(bytes.data(), bytes.size()) {}
  nLUMO100::u32 readU32(long& status) override {
    ++u32Reads;
    return tMemoryObjectReader::readU32(status);
  }
  nLUMO100::i32 readI32(long& status) override {
    ++i32Reads;
    return static_cast<nLUMO100::i32>(tMemoryObjectReader::readU32(status));
  }
  unsigned u32Reads = 0;
  unsigned i32Reads = 0;
};

// Little-endian stream words, to spell out expected layouts.
inline void putU32(tBytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The location a status was set with.
inline std::string locationOf(const nTOVAL100::tStatus2& status) {
  const nTOVAL100::tStatus2Implementation* where = status.getImplementation();
  if (where == nullptr) return "none";
  return std::string(where->getFileName()) + ":" + std::to_string(where->getLineNumber());
}

}  // namespace reportableTest
