// Shared pieces of the description tests: a leak-checking fixture, a standard three-item
// description, stream helpers and a location check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moxuTesting.h"
#include "status/tStatus2.h"
#include "status/tStatus2Description.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "testDescription.h"
#include "testReportable.h"

namespace statusTest {

using Bytes = std::vector<nLUMO100::u8>;

struct tDescriptionTest : ::testing::Test {
  void SetUp() override { live = moxuTesting::liveBlockCount(); }
  void TearDown() override {
    moxuTesting::resetAllocationFaults();
    tNumberReportable::cloneMode = tNumberReportable::tCloneMode::normal;
    tNumberReportable::readWarning = 0;
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
  long live = 0;
};

// Header (usage type 7), the number 42 (usage type 5), newline.
inline void fillStandard(nTOVAL100::tStatus2Description& description, nTOVAL100::tStatus2& status) {
  description.addHeader(7, status);
  description.addReportItem(5, tNumberReportable(42), status);
  description.addNewline(status);
}

inline Bytes bytesOf(const nLUMO100::tMemoryObjectWriter& writer) {
  return Bytes(writer.getData(), writer.getData() + writer.getSize());
}

// The stream form of object (its own writeExternal, not as a broker object).
inline Bytes streamOf(const nLUMO100::iExternalizable& object) {
  nLUMO100::tMemoryObjectWriter writer;
  long status = 0;
  object.writeExternal(writer, status);
  EXPECT_EQ(status, 0);
  return bytesOf(writer);
}

// Reads bytes into object; returns the reader's status.
inline long readInto(nLUMO100::iExternalizable& object, const Bytes& bytes, long status = 0) {
  nLUMO100::tMemoryObjectReader reader(bytes.data(), bytes.size());
  object.readExternal(reader, status);
  return status;
}

inline void expectLocation(const nTOVAL100::tStatus2& status, long code, const char* file, unsigned long line) {
  EXPECT_EQ(status.getCode(), code);
  ASSERT_NE(status.getImplementation(), nullptr);
  EXPECT_STREQ(status.getImplementation()->getComponentName(), "tovalu");
  EXPECT_STREQ(status.getImplementation()->getFileName(), file);
  EXPECT_EQ(status.getImplementation()->getLineNumber(), line);
}

// The usage types of the items, in order.
inline std::vector<long> usageTypes(const nTOVAL100::tStatus2Description& description) {
  nTOVAL100::tStatus2 status;
  std::vector<long> result;
  for (unsigned long i = 0; i < description.getNumberOfReportItems(status); ++i) {
    result.push_back(description.getUsageTypeAtIndex(i, status));
  }
  return result;
}

constexpr const char* kImplementationFile = "source/status/tStatus2DescriptionImplementation";
constexpr const char* kDescriptionFile = "source/status/tStatus2Description";
constexpr const char* kItemFile = "source/status/tReportItem";

}  // namespace statusTest
