// The JSON status description: its text, its sticky storage failure, its clone and its stream form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moxuTesting.h"
#include "platform/tClass.h"
#include "status/brokerObjects.h"
#include "status/tJSONStatusDescription.h"
#include "status/tStatus2.h"
#include "status/tStatus2Implementation.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"

namespace {

using nLUMO100::tMemoryObjectReader;
using nLUMO100::tMemoryObjectWriter;
using nLUMO100::u8;
using nTOVAL100::iStatus2Description;
using nTOVAL100::tJSONStatusDescription;
using Bytes = std::vector<u8>;

Bytes bytesOf(const tMemoryObjectWriter& writer) { return Bytes(writer.getData(), writer.getData() + writer.getSize()); }

// The stream form of one narrow string: its u32 byte count, little-endian, then the bytes.
Bytes narrowString(const std::string& text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  Bytes bytes = {static_cast<u8>(n), static_cast<u8>(n >> 8), static_cast<u8>(n >> 16), static_cast<u8>(n >> 24)};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

TEST(JSONStatusDescription, TextFollowsTheStatus) {
  tJSONStatusDescription empty;
  EXPECT_STREQ(empty.getJSON(), "");

  long status = 0;
  tJSONStatusDescription described("{\"a\":1}", status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(described.getJSON(), "{\"a\":1}");

  // An error on entry changes nothing; a warning does not stop the change and stays.
  status = -5;
  described.setJSON("{}", status);
  EXPECT_EQ(status, -5);
  EXPECT_STREQ(described.getJSON(), "{\"a\":1}");
  status = 7;
  described.setJSON("[]", status);
  EXPECT_EQ(status, 7);
  EXPECT_STREQ(described.getJSON(), "[]");
}

TEST(JSONStatusDescription, CloneCopiesTheTextButNotTheRecordedClass) {
  long status = 0;
  tJSONStatusDescription source("{}", status);
  const nLUMO100::tClass byName = nLUMO100::tClass::forName("nTOVAL100::tJSONStatusDescription", status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(byName.getSecondWord(), 0u);
  source.setTObjectClass(byName, status);

  nLUMO100::iCloneable* clone = source.clone(status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<tJSONStatusDescription*>(clone->___CPPKRLDynamicCast(&tJSONStatusDescription::___classID));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getJSON(), "{}");
  EXPECT_NE(copy->getJSON(), source.getJSON());
  EXPECT_NE(copy->getTObjectClass(status).getSecondWord(), byName.getSecondWord());
  EXPECT_NE(copy->___CPPKRLDynamicCast(&iStatus2Description::___classID), nullptr);
  nTOVAL100::deleteThroughBroker(copy->___ORBGetTObject(), status);
  EXPECT_EQ(status, 0);
}

TEST(JSONStatusDescription, StreamHoldsExactlyOneNarrowStringAndRestoresItByteForByte) {
  std::string large(1 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(1 + i % 251);
  const std::string texts[] = {
      "",
      "{}",
      "{\"say\":\"\\\"quoted\\\" \\\\ back\\\\slash\",\"utf8\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\",\"raw\":\"\xFF\xFE\"}",
      large,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::Message() << "text of " << text.size() << " bytes");
    long status = 0;
    tJSONStatusDescription source(text.c_str(), status);
    ASSERT_EQ(status, 0);

    tMemoryObjectWriter writer;
    source.writeExternal(writer, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(bytesOf(writer) == narrowString(text));

    tMemoryObjectReader reader(writer.getData(), writer.getSize());
    tJSONStatusDescription read;
    read.readExternal(reader, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::strlen(read.getJSON()), text.size());
    EXPECT_TRUE(std::string(read.getJSON(), text.size()) == text);
  }
}

TEST(JSONStatusDescription, TravelsWithAStatusAsABrokerObject) {
  long status = 0;
  tJSONStatusDescription description("{\"channel\":3}", status);
  nTOVAL100::tStatus2 original;
  original.setCode(-50352, "mydriver", "source/mydriver", 12);
  ASSERT_EQ(original.setDescription(description), 1u);

  tMemoryObjectWriter writer;
  original.writeExternal(writer, status);
  ASSERT_EQ(status, 0);
  tMemoryObjectReader reader(writer.getData(), writer.getSize());
  nTOVAL100::tStatus2 read;
  read.readExternal(reader, status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(read.getImplementation(), nullptr);
  const iStatus2Description* got = read.getImplementation()->getDescription();
  ASSERT_NE(got, nullptr);
  const auto* json = static_cast<const tJSONStatusDescription*>(got->___CPPKRLDynamicCast(&tJSONStatusDescription::___classID));
  ASSERT_NE(json, nullptr);
  EXPECT_STREQ(json->getJSON(), "{\"channel\":3}");
}

TEST(JSONStatusDescription, StringLongerThanTheStreamEndsReadingWithoutReadingBeyond) {
  // The count claims 4 GiB - 16 bytes; three bytes follow.
  const Bytes bytes = {0xF0, 0xFF, 0xFF, 0xFF, '{', '}', ' '};
  tMemoryObjectReader reader(bytes.data(), bytes.size());
  long status = 0;
  tJSONStatusDescription read("old", status);
  read.readExternal(reader, status);
  EXPECT_EQ(status, 88800);
  EXPECT_STREQ(read.getJSON(), "");
}

TEST(JSONStatusDescription, FailedStorageIsStickyAndKeepsTheText) {
  const long blocksBefore = moxuTesting::liveBlockCount();
  {
    long status = 0;
    tJSONStatusDescription description("kept", status);
    ASSERT_EQ(status, 0);

    moxuTesting::failNthAllocation(1);
    status = 3;
    description.setJSON("{\"lost\":true}", status);
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status, -50352);
    EXPECT_STREQ(description.getJSON(), "kept");

    // Memory is back, the flag stays: the text changes, the failure is still reported.
    status = 0;
    description.setJSON("{}", status);
    EXPECT_EQ(status, -50352);
    EXPECT_STREQ(description.getJSON(), "{}");

    tMemoryObjectWriter writer;
    long writeStatus = 0;
    writer.writeString("[1]", writeStatus);
    tMemoryObjectReader reader(writer.getData(), writer.getSize());
    status = 0;
    description.readExternal(reader, status);
    EXPECT_EQ(status, -50352);
    EXPECT_STREQ(description.getJSON(), "[1]");

    // A clone whose text cannot be stored is gone again.
    status = 0;
    tJSONStatusDescription fresh("{}", status);
    moxuTesting::failAllocationsAfter(1);
    nLUMO100::iCloneable* clone = fresh.clone(status);
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(status, -50352);
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), blocksBefore);
}

}  // namespace
