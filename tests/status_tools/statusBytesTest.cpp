// writeStatusToBytes, readStatusFromBytes and getDescriptionAs: the calls a program uses instead of
// the broker's stream classes and a cast chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moxuTesting.h"
#include "tovalu.h"

namespace {

using namespace nTOVAL100;
using Bytes = std::vector<unsigned char>;

// Builds the status most tests here share: code -12 with a location and a description of one
// header and one item. The description is a local that ends with this function, so the returned
// status must not depend on it.
tStatus2 describedFailure() {
  tStatus2 status;
  tStatus2Description description(status);
  // Building errors are collected in a status of their own, apart from the failure being
  // described.
  description.addHeader(100, status);
  description.addReportItem(3, tIntrinsicTypeReportable<std::wstring>(std::wstring(L"DAQ-7"), status), status);
  EXPECT_EQ(status.getCode(), 0);
  tStatus2 failure;
  failure.setCode(-12, "driver", "driver/open", 40);
  EXPECT_EQ(failure.setDescription(description), 1u);
  return failure;
}

// Follows one status to bytes and back, then writes the copy again to show that nothing was lost
// or reordered on the way.
TEST(StatusBytes, RoundTripKeepsCodeLocationAndDescription) {
  const tStatus2 failure = describedFailure();
  Bytes bytes{1, 2, 3};  // replaced, not appended to
  ASSERT_EQ(writeStatusToBytes(failure, bytes), 0);

  tStatus2 copy;
  copy.setCode(5, "old", "old", 1);  // replaced by what is read
  std::size_t used = 0;
  ASSERT_EQ(readStatusFromBytes(bytes.data(), bytes.size(), copy, &used), 0);
  EXPECT_EQ(used, bytes.size());
  EXPECT_EQ(copy.getCode(), -12);
  ASSERT_NE(copy.getImplementation(), nullptr);
  EXPECT_STREQ(copy.getImplementation()->getComponentName(), "driver");
  EXPECT_STREQ(copy.getImplementation()->getFileName(), "driver/open");
  EXPECT_EQ(copy.getImplementation()->getLineNumber(), 40u);

  const tStatus2Description* description = getDescriptionAs<tStatus2Description>(copy);
  ASSERT_NE(description, nullptr);
  tStatus2 status;
  // The header counts as an item too: addHeader and addReportItem make two.
  EXPECT_EQ(description->getNumberOfReportItems(status), 2u);
  EXPECT_EQ(getDescriptionAs<tJSONStatusDescription>(copy), nullptr);  // the other kind

  // The bytes are the stream form: written again, they are the same.
  Bytes again;
  ASSERT_EQ(writeStatusToBytes(copy, again), 0);
  EXPECT_EQ(again, bytes);
}

// getDescriptionAs must give null in three situations: no record, a record without a description,
// and a description of another class. The JSON part runs after a round trip, so the class has to
// be restored from the bytes.
TEST(StatusBytes, DescriptionByClass) {
  tStatus2 bare;
  EXPECT_EQ(getDescriptionAs<tStatus2Description>(bare), nullptr);  // no record at all
  tStatus2 located;
  located.setCode(-1, "c", "f", 1);
  EXPECT_EQ(getDescriptionAs<tStatus2Description>(located), nullptr);  // a record, no description

  long code = 0;
  tStatus2 withJSON;
  withJSON.setCode(-2, "c", "f", 2);
  ASSERT_EQ(withJSON.setDescription(tJSONStatusDescription("{\"channel\":3}", code)), 1u);
  Bytes bytes;
  ASSERT_EQ(writeStatusToBytes(withJSON, bytes), 0);
  tStatus2 copy;
  ASSERT_EQ(readStatusFromBytes(bytes.data(), bytes.size(), copy), 0);
  const tJSONStatusDescription* json = getDescriptionAs<tJSONStatusDescription>(copy);
  // Fatal on null, because the next line dereferences the pointer.
  ASSERT_NE(json, nullptr);
  EXPECT_STREQ(json->getJSON(), "{\"channel\":3}");
  EXPECT_EQ(getDescriptionAs<tStatus2Description>(copy), nullptr);
}

TEST(StatusBytes, EveryCutShortStreamEndsWithTheStreamWarning) {
  const tStatus2 failure = describedFailure();
  Bytes bytes;
  ASSERT_EQ(writeStatusToBytes(failure, bytes), 0);
  // Runs from the empty stream to one byte short of the whole; the full length is left out because
  // it reads successfully.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    tStatus2 copy;
    // A start value larger than the stream makes the check below fail if the reader does not set
    // used.
    std::size_t used = 99999;
    EXPECT_EQ(readStatusFromBytes(bytes.data(), size, copy, &used), kStatusStreamLimit) << size << " bytes";
    EXPECT_LE(used, size);
  }
}

// A status may be followed by other data: the reader stops at the status's own end and reports
// that position in used.
TEST(StatusBytes, BytesBehindTheStatusAreLeftAlone) {
  Bytes plain;
  ASSERT_EQ(writeStatusToBytes(tStatus2(), plain), 0);
  EXPECT_EQ(plain.size(), 12u);  // success without a record: the fixed part only

  Bytes bytes;
  ASSERT_EQ(writeStatusToBytes(describedFailure(), bytes), 0);
  const std::size_t statusSize = bytes.size();
  // Two extra bytes that belong to no status; used must still equal the size measured before they
  // were added.
  bytes.insert(bytes.end(), {0xAA, 0xBB});
  tStatus2 copy;
  std::size_t used = 0;
  EXPECT_EQ(readStatusFromBytes(bytes.data(), bytes.size(), copy, &used), 0);
  EXPECT_EQ(used, statusSize);
  EXPECT_EQ(copy.getCode(), -12);
}

TEST(StatusBytes, MemoryThatRunsOutLeavesNoBytes) {
  const tStatus2 failure = describedFailure();
  // Counted once the failure exists, so its own blocks belong to the baseline and only blocks left
  // by the failed write would show.
  const long blocks = moxuTesting::liveBlockCount();
  Bytes bytes{1, 2, 3};
  moxuTesting::failNthAllocation(1);  // the writer's first buffer
  // EXPECT rather than ASSERT, so that a mismatch still reaches the reset below and the fault does
  // not carry over into later tests.
  EXPECT_EQ(writeStatusToBytes(failure, bytes), kStatusMemoryNotAvailable);
  moxuTesting::resetAllocationFaults();
  // The three old bytes must go as well, so a caller cannot take them for a status.
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(moxuTesting::liveBlockCount(), blocks);
}

}  // namespace
