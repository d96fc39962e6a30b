// The JSON status description: its text, its sticky storage failure, its clone and its stream form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "failingHeap.h"
#include "moxuTesting.h"
#include "platform/tClass.h"
#include "status/brokerObjects.h"
#include "status/tJSONStatusDescription.h"
#include "status/tStatus2.h"
#include "status/tStatus2Implementation.h"
#include "tHeapReplacement.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"

namespace {

using nLUMO100::tMemoryObjectReader;
using nLUMO100::tMemoryObjectWriter;
using nLUMO100::u8;
using nTOVAL100::iStatus2Description;
using nTOVAL100::tJSONStatusDescription;
using Bytes = std::vector<u8>;

Bytes bytesOf(const tMemoryObjectWriter& writer) {
  return Bytes(writer.getData(), writer.getData() + writer.getSize());
}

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

  // A null text is an empty one, not a crash.
  status = 0;
  described.setJSON(nullptr, status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(described.getJSON(), "");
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

TEST(JSONStatusDescription, NulBytesReadFromAStreamAreWrittenBackAsRead) {
  const char text[] = "{\"a\":\"x\0y\"}\0";
  tMemoryObjectWriter source;
  long sourceStatus = 0;
  source.writeString(std::string(text, sizeof text - 1), sourceStatus);
  const Bytes stream = bytesOf(source);
  tMemoryObjectReader reader(stream.data(), stream.size());
  long status = 0;
  tJSONStatusDescription read;
  read.readExternal(reader, status);
  ASSERT_EQ(status, 0);
  EXPECT_STREQ(read.getJSON(), "{\"a\":\"x");

  tMemoryObjectWriter writer;
  read.writeExternal(writer, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(bytesOf(writer) == stream);
}

TEST(JSONStatusDescription, TravelsWithAStatusAsABrokerObject) {
  long status = 0;
  tJSONStatusDescription description("{\"channel\":3}", status);
  nTOVAL100::tStatus2 original;
  original.setCode(-50352, "mydriver", "source/mydriver", 12);
  ASSERT_EQ(original.setDescription(description), 1u);
  // The status text shows where the description is, not its text.
  char shown[2048];
  original.toString(shown, sizeof shown);
  const std::string text = shown;
  EXPECT_EQ(text.substr(text.size() - 2), "\n\t");
  EXPECT_EQ(text.find("channel"), std::string::npos);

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
  const auto* json =
      static_cast<const tJSONStatusDescription*>(got->___CPPKRLDynamicCast(&tJSONStatusDescription::___classID));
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

// Records what reaches the stream without allocating, so that it can run with the heap failing.
class tStringRecordingWriter : public nLUMO100::iObjectWriter {
 public:
  explicit tStringRecordingWriter(const std::string& expected) : _expected(expected) {}

  void writeString(const std::string& value, long&) override {
    ++strings;
    matches = value == _expected;
  }
  void writeWString(const std::wstring&, long&) override { ++others; }
  void writeU8(u8, long&) override { ++others; }
  void writeI32(nLUMO100::i32, long&) override { ++others; }
  void writeU32(nLUMO100::u32, long&) override { ++others; }
  void writeI64(nLUMO100::i64, long&) override { ++others; }
  void writeU64(nLUMO100::u64, long&) override { ++others; }
  void writeF64(nLUMO100::f64, long&) override { ++others; }
  void writeObject(const nLUMO100::iExternalizable&, long&) override { ++others; }

  int strings = 0;
  int others = 0;
  bool matches = false;

 private:
  const std::string& _expected;
};

// Texts longer than any string's inline buffer, so that storing them takes a heap allocation.
const std::string kKeptText = "{\"kept\":\"before the failure\"}";
const std::string kLostText = "{\"lost\":\"while memory ran out\"}";

// After a text could not be stored for lack of memory: the status says so, the text stored before
// is kept, and the failure stays remembered: a later setJSON changes the text and still reports it.
void expectFailedStorage(tJSONStatusDescription& description, long status) {
  EXPECT_EQ(status, -50352);
  EXPECT_EQ(description.getJSON(), kKeptText);
  long later = 0;
  description.setJSON("{}", later);
  EXPECT_EQ(later, -50352);
  EXPECT_STREQ(description.getJSON(), "{}");
}

TEST(JSONStatusDescription, FailedStorageIsStickyAndKeepsTheText) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  long status = 0;
  tJSONStatusDescription description(kKeptText.c_str(), status);
  ASSERT_EQ(status, 0);

  statusTest::failNthHeapAllocation(1);
  status = 3;
  description.setJSON(kLostText.c_str(), status);
  statusTest::failNthHeapAllocation(0);
  // Memory is back, the flag stays: the text changes, the failure is still reported.
  expectFailedStorage(description, status);

  tMemoryObjectWriter writer;
  long writeStatus = 0;
  writer.writeString("[1]", writeStatus);
  tMemoryObjectReader reader(writer.getData(), writer.getSize());
  status = 0;
  description.readExternal(reader, status);
  EXPECT_EQ(status, -50352);
  EXPECT_STREQ(description.getJSON(), "[1]");

  // A clone whose text cannot be stored is gone again, and takes no memory with it.
  const long blocksBefore = moxuTesting::liveBlockCount();
  status = 0;
  tJSONStatusDescription fresh(kKeptText.c_str(), status);
  statusTest::failNthHeapAllocation(1);
  nLUMO100::iCloneable* clone = fresh.clone(status);
  statusTest::failNthHeapAllocation(0);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(status, -50352);
  EXPECT_EQ(moxuTesting::liveBlockCount(), blocksBefore);
}

TEST(JSONStatusDescription, AReadOutOfMemoryKeepsTheTextAndMarksTheStorageFailed) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeString(kLostText, status);
  tJSONStatusDescription description(kKeptText.c_str(), status);
  ASSERT_EQ(status, 0);
  tMemoryObjectReader reader(writer.getData(), writer.getSize());
  statusTest::failNthHeapAllocation(1);
  description.readExternal(reader, status);
  statusTest::failNthHeapAllocation(0);
  // The failure is remembered as for a text that could not be set.
  expectFailedStorage(description, status);
}

TEST(JSONStatusDescription, ANegativeStatusKeepsTheTextAndAClonedTextKeepsEveryByte) {
  long status = 0;
  tJSONStatusDescription description("{}", status);
  tMemoryObjectWriter writer;
  const std::string withNuls("a\0b\0c", 5);
  writer.writeString(withNuls, status);
  ASSERT_EQ(status, 0);

  // A reader given a negative status reads nothing: the stored text stays.
  tMemoryObjectReader skipped(writer.getData(), writer.getSize());
  status = -5;
  description.readExternal(skipped, status);
  EXPECT_EQ(status, -5);
  EXPECT_STREQ(description.getJSON(), "{}");

  tMemoryObjectReader reader(writer.getData(), writer.getSize());
  status = 0;
  description.readExternal(reader, status);
  ASSERT_EQ(status, 0);
  nLUMO100::iCloneable* clone = description.clone(status);
  ASSERT_NE(clone, nullptr);
  const auto* copy =
      static_cast<const tJSONStatusDescription*>(clone->___CPPKRLDynamicCast(&tJSONStatusDescription::___classID));
  ASSERT_NE(copy, nullptr);
  // What the copy writes is the five bytes read.
  tMemoryObjectWriter written;
  copy->writeExternal(written, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Bytes(written.getData(), written.getData() + written.getSize()),
            Bytes(writer.getData(), writer.getData() + writer.getSize()));
  nTOVAL100::deleteThroughBroker(clone);
}

// The text is written as it is stored, with no copy that could fail on the way, and the write is
// made whatever the status holds.
TEST(JSONStatusDescription, WritingNeedsNoMemoryAndIgnoresTheStatus) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  long status = 0;
  const tJSONStatusDescription description(kKeptText.c_str(), status);
  ASSERT_EQ(status, 0);
  for (long before : {0L, 5L, -7L}) {
    SCOPED_TRACE(before);
    tStringRecordingWriter writer(kKeptText);
    status = before;
    statusTest::failNthHeapAllocation(1);
    description.writeExternal(writer, status);
    statusTest::failNthHeapAllocation(0);
    EXPECT_EQ(status, before);
    EXPECT_EQ(writer.strings, 1);
    EXPECT_EQ(writer.others, 0);
    EXPECT_TRUE(writer.matches);
  }
}

}  // namespace
