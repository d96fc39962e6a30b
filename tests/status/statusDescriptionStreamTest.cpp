// The stream form of descriptions and report items, read from whole, cut and hostile streams, and
// a status with a description written by another process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "descriptionFixture.h"
#include "status/tReportItem.h"
#include "tChildProcess.h"
#include "tRecordingTranslator.h"

namespace {

using namespace nTOVAL100;
using namespace statusTest;
using nLUMO100::tMemoryObjectReader;
using nLUMO100::tMemoryObjectWriter;

// Checks the stream form in both directions: descriptions are written and compared with bytes
// built by hand, and whole, shortened or lying streams are read back. A stream is a count followed
// by items, and an item is a usage type, a presence word and perhaps a named object with a body
// length. The tests watch two results of a read, the code the caller gets and the items that
// remain, because a read that ends early still keeps the complete items before the break. The last
// test takes its bytes from a child process instead of building them here.
constexpr const char* kTitleName = "nTOVAL100::tTitleReportable";
constexpr const char* kSpaceName = "nTOVAL100::tWhiteSpaceReportable";

// Writes one item by hand: usage type, presence word and, when className is given, an object of
// that class with the given body.
void writeItem(tMemoryObjectWriter& writer, nLUMO100::i32 usageType, nLUMO100::u32 present,
               const char* className = nullptr, const Bytes& body = {}) {
  long status = 0;
  writer.writeI32(usageType, status);
  writer.writeU32(present, status);
  // Without a class the item ends after eight bytes, whatever the presence word says. This allows
  // a presence word with no object behind it.
  if (className == nullptr) return;
  writer.writeString(className, status);
  // The length counts the body alone, not the class name, and is 0 for the layout reportables.
  writer.writeU32(static_cast<nLUMO100::u32>(body.size()), status);
  for (nLUMO100::u8 byte : body) writer.writeU8(byte, status);
}

// The four-byte body that a tNumberReportable has in a stream, here without class name or length.
Bytes i32Body(nLUMO100::i32 value) {
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeI32(value, status);
  return bytesOf(writer);
}

TEST_F(tDescriptionTest, StreamFormIsTheCountAndTheItems) {
  tStatus2 status;
  tStatus2Description description;
  fillStandard(description, status);
  const Bytes written = streamOf(description);

  tMemoryObjectWriter expected;
  long code = 0;
  // Three items follow: title 7, number 5 holding 42, and white space 223, as fillStandard adds
  // them.
  expected.writeU32(3, code);
  writeItem(expected, 7, 1, kTitleName);
  writeItem(expected, 5, 1, tNumberReportable::kName, i32Body(42));
  writeItem(expected, 223, 1, kSpaceName);
  EXPECT_EQ(written, bytesOf(expected));

  tStatus2Description copy;
  // Reading the bytes back must give an equal description, so writer and reader agree with each
  // other as well as with the handmade form.
  EXPECT_EQ(readInto(copy, written), 0);
  EXPECT_TRUE(copy == description);
  // An item without reportable is written as its usage type and a 0.
  tReportItem empty;
  tMemoryObjectWriter bare;
  // A fresh item has usage type -1, so its stream is eight bytes long.
  bare.writeI32(-1, code);
  bare.writeU32(0, code);
  EXPECT_EQ(streamOf(empty), bytesOf(bare));
}

TEST_F(tDescriptionTest, StreamCutAtEveryByteKeepsTheItemsBeforeTheCut) {
  tStatus2 status;
  tStatus2Description description;
  fillStandard(description, status);
  const Bytes whole = streamOf(description);
  // Where each item ends.
  std::vector<std::size_t> ends;
  {
    tStatus2Description partial;
    // The four bytes of the count come before the first item.
    std::size_t size = 4;
    for (unsigned long i = 0; i < 3; ++i) {
      // Streaming a lone item gives its length inside the description too, since items follow each
      // other with nothing between them.
      tReportItem item(description.getUsageTypeAtIndex(i, status), description.getReportablePtrAtIndex(i, status),
                       status);
      size += streamOf(item).size();
      ends.push_back(size);
    }
    // If the lengths did not add up to the whole stream, the expectations below would be computed
    // from wrong boundaries.
    ASSERT_EQ(ends.back(), whole.size());
  }
  const std::vector<long> all = {7, 5, 223};
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    tStatus2Description target;
    // The item already present tells the two outcomes apart: a list left alone shows 223, a list
    // that was emptied for reading does not.
    target.addNewline(status);
    const long result = readInto(target, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    // Only the last round has the complete stream; one byte less already gives the stream limit.
    EXPECT_EQ(result, cut == whole.size() ? 0 : kStatusStreamLimit);
    if (cut < 4) {
      EXPECT_EQ(usageTypes(target), std::vector<long>{223});  // the count is missing: nothing changes
      continue;
    }
    // Counts the items that lie wholly before the cut. A cut at ends[1] keeps {7, 5}, one byte
    // less keeps {7}, and a cut at 4 keeps none: the count was read, so the old newline is gone.
    std::size_t kept = 0;
    while (kept < ends.size() && ends[kept] <= cut) ++kept;
    EXPECT_EQ(usageTypes(target), std::vector<long>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)));
  }
}

TEST_F(tDescriptionTest, AnUnregisteredClassGivesAnItemWithoutReportable) {
  tMemoryObjectWriter writer;
  long code = 0;
  writer.writeU32(3, code);
  writeItem(writer, 7, 1, kTitleName);
  // The four body bytes of the unknown class must be passed over by their length, or the third
  // item would be read from the wrong place.
  writeItem(writer, 5, 1, "statusTest::tNotRegistered", i32Body(42));
  writeItem(writer, 223, 1, kSpaceName);
  tStatus2Description description;
  EXPECT_EQ(readInto(description, bytesOf(writer)), 0);
  tStatus2 status;
  EXPECT_EQ(usageTypes(description), (std::vector<long>{7, 5, 223}));
  EXPECT_EQ(description.getReportablePtrAtIndex(1, status), nullptr);
  std::string name = "x";
  description.getReportableClassNameAtIndex(1, name, status);
  // The x is replaced by an empty name, which is how an item without reportable answers; the call
  // itself is no error.
  EXPECT_EQ(name, "");
  EXPECT_NE(description.getReportablePtrAtIndex(2, status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

// A description object whose single item nests another description, depth times.
Bytes nestedDescriptions(unsigned depth) {
  // The innermost object gets an empty body, without even a count.
  Bytes body;
  // Built from the inside out: each round wraps the previous body in a one-item description. Depth
  // 40 thus has usage type 39 outermost and 0 innermost.
  for (unsigned level = 0; level < depth; ++level) {
    tMemoryObjectWriter writer;
    long code = 0;
    writer.writeU32(1, code);
    writeItem(writer, static_cast<nLUMO100::i32>(level), 1, "nTOVAL100::tStatus2Description", body);
    body = bytesOf(writer);
  }
  return body;
}

TEST_F(tDescriptionTest, HostileStreamsEndReadingWithoutHarm) {
  // The count is given apart from the items, so a stream can claim more than it holds.
  const auto stream = [](nLUMO100::u32 count, const std::function<void(tMemoryObjectWriter&)>& items) {
    tMemoryObjectWriter writer;
    long code = 0;
    writer.writeU32(count, code);
    items(writer);
    return bytesOf(writer);
  };
  const auto twoGoodItems = [](tMemoryObjectWriter& writer) {
    writeItem(writer, 7, 1, kTitleName);
    writeItem(writer, 5, 1, tNumberReportable::kName, i32Body(42));
  };
  // Each row names the code and the usage types left after the read. A count of 1000 with two
  // items keeps {7, 5} and adds no default items for the rest. Presence word 2 is taken as no
  // object: nothing follows it, yet the read ends with 0 and keeps {5}.
  const struct {
    const char* what;
    Bytes bytes;
    long result;
    std::vector<long> kept;
  } cases[] = {
      {"count larger than the items", stream(1000, twoGoodItems), kStatusStreamLimit, {7, 5}},
      {"count of 2^32-1 and nothing behind", stream(0xFFFFFFFFu, [](tMemoryObjectWriter&) {}), kStatusStreamLimit, {}},
      {"presence word 2", stream(1, [](tMemoryObjectWriter& w) { writeItem(w, 5, 2); }), 0, {5}},
      {"object that is no reportable",
       stream(3,
              [&](tMemoryObjectWriter& w) {
                twoGoodItems(w);
                tMemoryObjectWriter note;
                long code = 0;
                note.writeString("a note", code);
                // A note is a registered class and its body is complete, but it offers no
                // iVariantReportable. Reading stops at this item and keeps the two before it.
                writeItem(w, 9, 1, tNoteDescription::kName, bytesOf(note));
              }),
       kStatusInterfaceNotOffered,
       {7, 5}},
      {"reportable body cut short",
       stream(2,
              [](tMemoryObjectWriter& w) {
                writeItem(w, 7, 1, kTitleName);
                // Two bytes where the number needs four: the object's own length ends the read,
                // and the item is dropped rather than kept half filled.
                writeItem(w, 5, 1, tNumberReportable::kName, Bytes{1, 2});
              }),
       kStatusStreamLimit,
       {7}},
      {"descriptions nested deeper than the reader allows", nestedDescriptions(40), kStatusInterfaceNotOffered, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2Description description;
    EXPECT_EQ(readInto(description, c.bytes), c.result);
    EXPECT_EQ(usageTypes(description), c.kept);
  }

  // A negative status on entry reads nothing and keeps the items.
  tStatus2Description description;
  tStatus2 status;
  fillStandard(description, status);
  // The stream holds a count of 0, which would empty the list if it were read. Three remaining
  // items therefore show that it was not.
  EXPECT_EQ(readInto(description, stream(0, [](tMemoryObjectWriter&) {}), -7), -7);
  EXPECT_EQ(description.getNumberOfReportItems(status), 3u);
  // So does the reader's limit.
  EXPECT_EQ(readInto(description, stream(0, [](tMemoryObjectWriter&) {}), kStatusStreamLimit), kStatusStreamLimit);
  EXPECT_EQ(description.getNumberOfReportItems(status), 3u);
}

TEST_F(tDescriptionTest, AWarningHeldOnEntryDoesNotHideTheEndOfTheStream) {
  // The reader marks the end with a warning; a warning the caller already holds must not make a
  // lying count read default items up to the count.
  tMemoryObjectWriter writer;
  long code = 0;
  // The count claims 1000 items, while two are present.
  writer.writeU32(1000, code);
  writeItem(writer, 7, 1, kTitleName);
  writeItem(writer, 5, 1, tNumberReportable::kName, i32Body(42));
  const long warning = 5;
  tStatus2Description description;
  // The caller gets its own 5 back, so the code does not tell that the stream ended early; the
  // item list does.
  EXPECT_EQ(readInto(description, bytesOf(writer), warning), warning);
  EXPECT_EQ(usageTypes(description), (std::vector<long>{7, 5}));
}

TEST_F(tDescriptionTest, AnItemReadWithTheStreamLimitAlreadyHeldReadsNoObject) {
  // The usage type and the presence word are read; with the reader's limit held, the object that
  // follows is not, and the item ends without reportable.
  tMemoryObjectWriter writer;
  writeItem(writer, 5, 1, tNumberReportable::kName, i32Body(42));
  const Bytes bytes = bytesOf(writer);
  tMemoryObjectReader reader(bytes.data(), bytes.size());
  tReportItem item;
  // The limit is held before the first byte is read, although this reader still has the whole item
  // ahead.
  long status = kStatusStreamLimit;
  item.readExternal(reader, status);
  EXPECT_EQ(status, kStatusStreamLimit);
  EXPECT_EQ(item.getUsageType(), 5);
  EXPECT_EQ(item.getReportable(), nullptr);
  // Four bytes of usage type and four of presence word; the class name behind them has not been
  // touched.
  EXPECT_EQ(reader.getPosition(), 8u);
}

TEST_F(tDescriptionTest, AWarningAnItemLeavesDoesNotHideTheEndOfTheStream) {
  // Three million items claimed, one present. Whatever warning the item's reportable leaves, the
  // reader's end-of-stream warning for the next item still ends the read; the caller's status
  // keeps the first warning.
  tMemoryObjectWriter writer;
  long code = 0;
  writer.writeU32(3000000, code);
  writeItem(writer, 5, 1, tNumberReportable::kName, i32Body(42));
  const Bytes bytes = bytesOf(writer);
  // The first warning wins in the caller's status. With 3 on entry and 7 from the item the result
  // is 3; with 0 on entry it is 7, although the stream limit followed. In both rows the item stays
  // and the read ends after it.
  const struct {
    long itemWarning;
    long onEntry;
    long result;
    std::vector<long> kept;
  } cases[] = {
      {0, 0, kStatusStreamLimit, {5}},
      {7, 0, 7, {5}},
      {7, 3, 3, {5}},
      // A reportable that finds its own body short ends the read before its item.
      {kStatusStreamLimit, 0, kStatusStreamLimit, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("item warning " + std::to_string(c.itemWarning) + ", on entry " + std::to_string(c.onEntry));
    // The reportable under test is made by the reader, so its behaviour can be set only through a
    // static field before the read.
    tNumberReportable::readWarning = c.itemWarning;
    tStatus2Description description;
    EXPECT_EQ(readInto(description, bytes, c.onEntry), c.result);
    EXPECT_EQ(usageTypes(description), c.kept);
  }
}

TEST_F(tDescriptionTest, AStatusWrittenByAnotherProcessRendersTheSame) {
  // The random part keeps test runs that share a temporary directory from using the same file.
  const std::string path = ::testing::TempDir() + "tovalu_status_" + std::to_string(std::random_device{}()) + ".bin";
  const tovaluTest::tChildResult child = tovaluTest::runChild(STATUS_WRITER_CHILD, {path});
  ASSERT_TRUE(child.exited) << child.output;
  // The child's output is added to the message, since a failure there is not visible in this
  // process.
  ASSERT_EQ(child.exitCode, 0) << child.output;
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses keep the line from being parsed as a function declaration.
  const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Removed before the contents are checked, so a failed check leaves no file behind.
  std::remove(path.c_str());

  tStatus2 received;
  tMemoryObjectReader reader(bytes.data(), bytes.size());
  long code = 0;
  received.readExternal(reader, code);
  ASSERT_EQ(code, 0);
  // Nothing may be left over: status and description together account for the whole file.
  EXPECT_EQ(reader.getRemaining(), 0u);
  EXPECT_EQ(received.getCode(), -12);
  ASSERT_NE(received.getImplementation(), nullptr);
  EXPECT_STREQ(received.getImplementation()->getComponentName(), "driver");
  EXPECT_EQ(received.getImplementation()->getLineNumber(), 40u);
  const iStatus2Description* attached = received.getImplementation()->getDescription();
  ASSERT_NE(attached, nullptr);
  // The status hands out its description as an interface; the cast by class ID recovers the
  // concrete class needed for the comparison.
  const auto* description =
      static_cast<const tStatus2Description*>(attached->___CPPKRLDynamicCast(&tStatus2Description::___classID));
  ASSERT_NE(description, nullptr);

  tStatus2 status;
  tStatus2Description local;
  // Builds the same three items locally, so the comparison rests on this process's own description
  // and not on stored text.
  fillStandard(local, status);
  EXPECT_TRUE(*description == local);
  tRecordingTranslator translator;
  std::wstring theirs;
  std::wstring ours;
  description->generateReport(translator, theirs, status);
  local.generateReport(translator, ours, status);
  // Equal items must also lead to equal text, which exercises the reportables read from the file.
  EXPECT_EQ(theirs, ours);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
