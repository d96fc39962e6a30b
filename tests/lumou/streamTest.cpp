// Binary object streams of the broker stand-in: encoding, round trips and total reading.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "moxuTesting.h"
#include "sampleObject.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"

namespace {

using namespace nLUMO100;
using lumouTest::tSample;
using Bytes = std::vector<u8>;

// Copies the written bytes out, so the result stays as it was when the writer later grows or goes
// away; the test of the failed growth compares against such a copy.
Bytes bytesOf(const tMemoryObjectWriter& writer) {
  return Bytes(writer.getData(), writer.getData() + writer.getSize());
}

// Shifts the low byte out first, so the order does not depend on the host: 0x01020304 becomes 4,
// 3, 2, 1. The tests build expected and damaged streams with it instead of with the writer they
// check.
void appendU32(Bytes& bytes, u32 value) {
  for (unsigned i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
}

// A u32 byte count and then the bytes, with no terminator. An object in the stream starts with its
// class name in this form.
void appendName(Bytes& bytes, const std::string& name) {
  appendU32(bytes, static_cast<u32>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
}

// Builds a chain of depth + 1 samples by recursion, so depth 3 gives four. Each sample adopts the
// next, and deleting the outermost one releases them all. The values sit at edges: the smallest
// i32, a u64 with its top bit set, a fraction with no exact binary form and the highest code
// point.
tSample* makeFilledSample(unsigned depth) {
  auto* sample = new tSample;
  sample->u8Value = 0xA5;
  sample->i32Value = std::numeric_limits<i32>::min();
  sample->u32Value = 0xDEADBEEFu;
  sample->i64Value = -1234567890123LL;
  sample->u64Value = 0xFEDCBA9876543210ull;
  sample->f64Value = -0.1;
  // The explicit length 8 keeps the zero byte inside the text; without it the string would end at
  // "with".
  sample->narrow = std::string("with\0nul", 8);
  sample->wide = L"w\U0010FFFFz";
  // The depth makes the text differ at each level, so a level that is lost, repeated or swapped
  // shows up in the comparison.
  sample->narrow += std::to_string(depth);
  if (depth > 0) sample->setChild(makeFilledSample(depth - 1));
  return sample;
}

// Walks both chains in step. The doubles are compared for exact equality, which fits the values
// used here but would fail for a NaN.
void expectSameSample(const tSample& a, const tSample& b) {
  EXPECT_EQ(a.u8Value, b.u8Value);
  EXPECT_EQ(a.i32Value, b.i32Value);
  EXPECT_EQ(a.u32Value, b.u32Value);
  EXPECT_EQ(a.i64Value, b.i64Value);
  EXPECT_EQ(a.u64Value, b.u64Value);
  EXPECT_EQ(a.f64Value, b.f64Value);
  EXPECT_EQ(a.narrow, b.narrow);
  EXPECT_EQ(a.wide, b.wide);
  // Must be an ASSERT: it leaves this call when only one side has a child, and the line below
  // would otherwise dereference a null pointer.
  ASSERT_EQ(a.getChild() == nullptr, b.getChild() == nullptr);
  if (a.getChild() != nullptr) expectSameSample(*a.getChild(), *b.getChild());
}

// Each case gets a fresh writer and a status of 0, and the whole output must match. For example,
// -2 is 0xFFFFFFFE and gives FE FF FF FF, while 1.0 has the bits 0x3FF0000000000000 and so ends in
// F0 3F.
TEST(Stream, EncodingIsLittleEndianWithCountedStrings) {
  const struct {
    const char* what;
    std::function<void(tMemoryObjectWriter&, long&)> write;
    Bytes expected;
  } cases[] = {
      {"u8", [](tMemoryObjectWriter& w, long& s) { w.writeU8(0x7F, s); }, {0x7F}},
      {"i32", [](tMemoryObjectWriter& w, long& s) { w.writeI32(-2, s); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"u32", [](tMemoryObjectWriter& w, long& s) { w.writeU32(0x01020304u, s); }, {4, 3, 2, 1}},
      {"i64", [](tMemoryObjectWriter& w, long& s) { w.writeI64(-1, s); }, Bytes(8, 0xFF)},
      {"u64", [](tMemoryObjectWriter& w, long& s) { w.writeU64(0x0102030405060708ull, s); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"f64", [](tMemoryObjectWriter& w, long& s) { w.writeF64(1.0, s); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"string", [](tMemoryObjectWriter& w, long& s) { w.writeString("ab", s); }, {2, 0, 0, 0, 'a', 'b'}},
      {"empty string", [](tMemoryObjectWriter& w, long& s) { w.writeString("", s); }, {0, 0, 0, 0}},
      {"wide string",
       [](tMemoryObjectWriter& w, long& s) { w.writeWString(L"A\x263A", s); },
       {2, 0, 0, 0, 'A', 0, 0, 0, 0x3A, 0x26, 0, 0}},
      {"guid",
       [](tMemoryObjectWriter& w, long& s) { tGUID(1, 2, 3, 4).writeExternal(w, s); },
       {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
      {"nothing when negative",
       [](tMemoryObjectWriter& w, long& s) {
         // The lambda sets the error itself before it writes; the value 5 must then leave no byte
         // behind.
         s = -1;
         w.writeU32(5, s);
       },
       {}},
  };
  for (const auto& c : cases) {
    tMemoryObjectWriter writer;
    long status = 0;
    c.write(writer, status);
    EXPECT_EQ(bytesOf(writer), c.expected) << c.what;
  }
}

// The count is in code points, not in wchar_t units. U+1F600 takes two units where wchar_t has 16
// bits and one where it has 32, yet both must write the count 1 and the single value 0x1F600.
TEST(Stream, WideStringsTravelAsOneU32PerCodePointWhateverTheSizeOfWchar) {
  const auto wire = [](std::vector<u32> points) {
    Bytes bytes;
    appendU32(bytes, static_cast<u32>(points.size()));
    for (u32 p : points) appendU32(bytes, p);
    return bytes;
  };
  const struct {
    std::wstring text;
    std::vector<u32> points;
  } cases[] = {
      {L"", {}},
      {L"A\u263A", {0x41, 0x263A}},
      {L"\U0001F600", {0x1F600}},
      {L"x\U0010FFFFy", {0x78, 0x10FFFF, 0x79}},
      // A surrogate without its partner travels as the unit it is.
      {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"a", {0xD800, 0x61}},
      {std::wstring(1, static_cast<wchar_t>(0xDC00)), {0xDC00}},
  };
  for (const auto& c : cases) {
    tMemoryObjectWriter writer;
    long status = 0;
    writer.writeWString(c.text, status);
    const Bytes expected = wire(c.points);
    EXPECT_EQ(bytesOf(writer), expected) << c.points.size();
    // Reads the hand-built bytes, not the writer's output, so that a mistake made alike in writer
    // and reader cannot cancel itself out.
    tMemoryObjectReader reader(expected.data(), expected.size());
    EXPECT_EQ(reader.readWString(status), c.text) << c.points.size();
    EXPECT_EQ(status, 0);
  }
  // Beyond U+10FFFF there is no UTF-16 form: a 16-bit wchar_t reads the replacement character.
  const Bytes beyond = wire({0x110000, 0x41});
  tMemoryObjectReader reader(beyond.data(), beyond.size());
  long status = 0;
  const std::wstring expected =
      sizeof(wchar_t) == 2 ? std::wstring(L"\uFFFDA") : std::wstring(1, static_cast<wchar_t>(0x110000)) + L"A";
  EXPECT_EQ(reader.readWString(status), expected);
}

TEST(Stream, ObjectIsClassNameBodyLengthAndBody) {
  tSample sample;
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeObject(sample, status);
  ASSERT_EQ(status, 0);
  // Writes the fields alone into a second writer to learn the body's length and content; the
  // object's form in the stream is then put together from these by hand.
  tMemoryObjectWriter body;
  sample.writeExternal(body, status);
  Bytes expected;
  appendName(expected, tSample::kName);
  appendU32(expected, static_cast<u32>(body.getSize()));
  const Bytes bodyBytes = bytesOf(body);
  expected.insert(expected.end(), bodyBytes.begin(), bodyBytes.end());
  EXPECT_EQ(bytesOf(writer), expected);
}

// The live blocks are counted outside the inner scope, so writer and reader are destroyed before
// the second count, and both object chains must have been deleted by then.
TEST(Stream, RoundTripOfValuesAndNestedObjects) {
  const long live = moxuTesting::liveBlockCount();
  {
    tSample* original = makeFilledSample(3);
    tMemoryObjectWriter writer;
    long status = 0;
    writer.writeObject(*original, status);
    // The values after the object show that reading it stops exactly at its end: one byte too many
    // or too few would spoil the GUID and the infinity.
    tGUID(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u).writeExternal(writer, status);
    writer.writeF64(std::numeric_limits<f64>::infinity(), status);
    ASSERT_EQ(status, 0);

    tMemoryObjectReader reader(writer.getData(), writer.getSize());
    iExternalizable* object = reader.readObject(status);
    ASSERT_NE(object, nullptr);
    // The cast goes by the address of the class ID and returns an untyped pointer, which is why a
    // static_cast to the sample type follows.
    auto* copy = static_cast<tSample*>(object->___CPPKRLDynamicCast(&tSample::___classID));
    ASSERT_NE(copy, nullptr);
    expectSameSample(*original, *copy);
    // The object read records the class it was found under.
    EXPECT_NE(copy->getTObjectClass(status).getSecondWord(), 0u);
    tGUID guid;
    guid.readExternal(reader, status);
    EXPECT_EQ(guid, tGUID(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u));
    EXPECT_TRUE(std::isinf(reader.readF64(status)));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reader.getRemaining(), 0u);
    lumouTest::deleteThroughClass(copy);
    lumouTest::deleteThroughClass(original);
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

// Cuts the stream at each length from 0 to one byte short of the whole. The u32 at the end makes
// even the longest cut lose something: there the object is complete, but only three bytes of the
// marker remain, so it reads as 0 and the rest is used up.
TEST(Stream, EveryTruncationEndsWithTheLimitWarningAndNoLeak) {
  tSample* original = makeFilledSample(2);
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeObject(*original, status);
  writer.writeU32(0xC0FFEEu, status);
  lumouTest::deleteThroughClass(original);
  // Counted after the original is gone but while the writer still holds its data, so the writer's
  // storage is part of the baseline in each round.
  const long live = moxuTesting::liveBlockCount();
  for (std::size_t length = 0; length < writer.getSize(); ++length) {
    tMemoryObjectReader reader(writer.getData(), length);
    status = 0;
    iExternalizable* object = reader.readObject(status);
    const u32 marker = reader.readU32(status);
    EXPECT_EQ(status, kLumoStatusStreamLimit) << length;
    EXPECT_EQ(marker, 0u) << length;
    EXPECT_EQ(reader.getRemaining(), 0u) << length;
    // Reading once more past the end keeps the warning and returns nothing.
    EXPECT_EQ(reader.readString(status), "");
    EXPECT_EQ(status, kLumoStatusStreamLimit);
    lumouTest::deleteThroughClass(object);
    EXPECT_EQ(moxuTesting::liveBlockCount(), live) << length;
  }
}

// The counts promise more than the data holds. The second case declares two characters, which need
// 8 bytes, and has 7. Each read must return an empty result, give the limit status and use up what
// remains, without a block left over.
TEST(Stream, LyingCountsNeitherAllocateNorReadBeyondTheData) {
  const struct {
    const char* what;
    Bytes data;
    std::function<void(tMemoryObjectReader&, long&)> read;
  } cases[] = {
      {"string count",
       {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'},
       [](tMemoryObjectReader& r, long& s) { EXPECT_EQ(r.readString(s), ""); }},
      {"wide count one unit too many",
       {2, 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0},
       [](tMemoryObjectReader& r, long& s) { EXPECT_EQ(r.readWString(s), L""); }},
      {"wide count",
       {0xFF, 0xFF, 0xFF, 0x3F},
       [](tMemoryObjectReader& r, long& s) { EXPECT_EQ(r.readWString(s), L""); }},
      {"class name length",
       {0xF0, 0xFF, 0xFF, 0xFF, 'x'},
       [](tMemoryObjectReader& r, long& s) { EXPECT_EQ(r.readObject(s), nullptr); }},
      {"u64 in three bytes", {1, 2, 3}, [](tMemoryObjectReader& r, long& s) { EXPECT_EQ(r.readU64(s), 0u); }},
  };
  const long live = moxuTesting::liveBlockCount();
  for (const auto& c : cases) {
    tMemoryObjectReader reader(c.data.data(), c.data.size());
    long status = 0;
    c.read(reader, status);
    EXPECT_EQ(status, kLumoStatusStreamLimit) << c.what;
    EXPECT_EQ(reader.getRemaining(), 0u) << c.what;
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);

  // A body length beyond the data gives no object.
  Bytes data;
  appendName(data, tSample::kName);
  appendU32(data, 1000);
  // Only 20 zero bytes follow the declared body length of 1000.
  data.resize(data.size() + 20, 0);
  tMemoryObjectReader reader(data.data(), data.size());
  long status = 0;
  EXPECT_EQ(reader.readObject(status), nullptr);
  EXPECT_EQ(status, kLumoStatusStreamLimit);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

// The length 5 covers one byte for the u8 and four for the i32. The sample's next field, the u32,
// must therefore come out as 0 and not as the 0xC0FFEE that lies right behind the body.
TEST(Stream, ShortBodyIsReadThroughItsOwnBounds) {
  // The declared body holds only the u8 and the i32; what follows is not read as part of it.
  Bytes data;
  appendName(data, tSample::kName);
  appendU32(data, 5);
  data.push_back(0x42);
  appendU32(data, 7);
  appendU32(data, 0xC0FFEEu);
  tMemoryObjectReader reader(data.data(), data.size());
  long status = 0;
  iExternalizable* object = reader.readObject(status);
  ASSERT_NE(object, nullptr);
  const auto* sample = static_cast<tSample*>(object->___CPPKRLDynamicCast(&tSample::___classID));
  EXPECT_EQ(sample->u8Value, 0x42);
  EXPECT_EQ(sample->i32Value, 7);
  EXPECT_EQ(sample->u32Value, 0u);
  EXPECT_EQ(status, kLumoStatusStreamLimit);
  // A fresh status shows that the outer reader itself met no limit and stands directly behind the
  // five bytes.
  long next = 0;
  EXPECT_EQ(reader.readU32(next), 0xC0FFEEu);
  EXPECT_EQ(next, 0);
  lumouTest::deleteThroughClass(object);
}

TEST(Stream, ObjectsThatCannotBeMadeAreSkipped) {
  // Supplies the class whose factory refuses; the object has to live through the loop, whose
  // second case looks it up by this name.
  const tClassImplementation failing("lumouTest::failingFactory", lumouTest::failingFactory, lumouTest::deleteSample,
                                     &tSample::___classID);
  const long live = moxuTesting::liveBlockCount();
  // A class that is not registered, or whose factory refuses, gives -88302; a factory that runs
  // out of memory gives -50352, so that a caller does not take the object for an unknown class.
  const struct {
    const char* name;
    bool outOfMemory;
    long result;
  } cases[] = {
      {"lumouTest::unregistered", false, kLumoStatusClassNotFound},
      {"lumouTest::failingFactory", false, kLumoStatusClassNotFound},
      {tSample::kName, true, kLumoStatusMemoryNotAvailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data;
    appendName(data, c.name);
    // The declared length is what lets the reader step over a body it cannot interpret: six bytes
    // are skipped and the marker comes next.
    appendU32(data, 6);
    data.insert(data.end(), {1, 2, 3, 4, 5, 6});
    appendU32(data, 0xC0FFEEu);
    tMemoryObjectReader reader(data.data(), data.size());
    long status = 0;
    // Armed only once data and reader exist, so that their own allocations do not use up the
    // fault.
    if (c.outOfMemory) moxuTesting::failNthAllocation(1);
    EXPECT_EQ(reader.readObject(status), nullptr);
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status, c.result);
    // A status that holds the error reads nothing; a fresh one finds the next value.
    EXPECT_EQ(reader.readU32(status), 0u);
    long next = 0;
    EXPECT_EQ(reader.readU32(next), 0xC0FFEEu);
    EXPECT_EQ(next, 0);
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

// The chain has kMaxNesting + 3 samples, and writing it succeeds with status 0, since the limit
// belongs to the reader. Reading keeps the outermost kMaxNesting samples and drops the deeper ones
// with a warning.
TEST(Stream, NestingDeeperThanTheLimitStops) {
  tSample* deep = makeFilledSample(tMemoryObjectReader::kMaxNesting + 2);
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeObject(*deep, status);
  writer.writeU32(0xC0FFEEu, status);
  ASSERT_EQ(status, 0);
  lumouTest::deleteThroughClass(deep);
  const long live = moxuTesting::liveBlockCount();

  tMemoryObjectReader reader(writer.getData(), writer.getSize());
  iExternalizable* object = reader.readObject(status);
  EXPECT_EQ(status, kLumoStatusStreamLimit);
  ASSERT_NE(object, nullptr);
  unsigned depth = 0;
  // Counts the samples that were kept by following the children from the outermost one.
  for (const tSample* s = static_cast<tSample*>(object->___CPPKRLDynamicCast(&tSample::___classID)); s != nullptr;
       s = s->getChild()) {
    ++depth;
  }
  EXPECT_EQ(depth, tMemoryObjectReader::kMaxNesting);
  // The outer stream goes on after the object.
  EXPECT_EQ(reader.readU32(status), 0xC0FFEEu);
  lumouTest::deleteThroughClass(object);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

// The data would give the u32 1, or a string of one byte, if it were read. Zero, empty and null
// results with the position still at 0 show that a status already negative stops each call before
// it takes anything.
TEST(Stream, NegativeStatusReadsNothing) {
  const Bytes data = {1, 0, 0, 0, 2, 0, 0, 0};
  tMemoryObjectReader reader(data.data(), data.size());
  long status = -5;
  EXPECT_EQ(reader.readU32(status), 0u);
  EXPECT_EQ(reader.readString(status), "");
  EXPECT_EQ(reader.readObject(status), nullptr);
  EXPECT_EQ(status, -5);
  EXPECT_EQ(reader.getPosition(), 0u);
}

TEST(Stream, WriterThatCannotGrowReportsMemoryAndKeepsWhatItHas) {
  tMemoryObjectWriter writer;
  long status = 0;
  writer.writeU32(1, status);
  const Bytes before = bytesOf(writer);
  moxuTesting::failNthAllocation(1);
  // Four bytes are there already and the count 200 adds four more, so the size must end at 8, with
  // the first four unchanged.
  writer.writeString(std::string(200, 'x'), status);
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(status, kLumoStatusMemoryNotAvailable);
  // The count went in before the bytes could not; nothing of the bytes did.
  EXPECT_EQ(writer.getSize(), before.size() + 4);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), writer.getData()));
}

}  // namespace
