// The stream form of a status and its implementation object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "moxuTesting.h"
#include "status/tStatus2.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "testDescription.h"

namespace {

using nLUMO100::tMemoryObjectReader;
using nLUMO100::tMemoryObjectWriter;
using nLUMO100::u32;
using nLUMO100::u8;
using nTOVAL100::tStatus2;
using statusTest::tNoteDescription;
using Bytes = std::vector<u8>;

// Written behind each status. Getting it back in place shows that the reader consumed exactly the
// status's bytes. In the stream it is the bytes EE FF C0 00, low byte first.
constexpr u32 kMarker = 0xC0FFEEu;

// Status and marker go through one writer and one broker status, so an error in either shows up as
// non-zero. The bytes are copied out because the writer ends with this function.
Bytes write(const tStatus2& status) {
  tMemoryObjectWriter writer;
  long brokerStatus = 0;
  status.writeExternal(writer, brokerStatus);
  writer.writeU32(kMarker, brokerStatus);
  EXPECT_EQ(brokerStatus, 0);
  return Bytes(writer.getData(), writer.getData() + writer.getSize());
}

// Reads a status and the marker behind it; returns the reader's status.
long read(const Bytes& bytes, tStatus2& status, u32* marker = nullptr) {
  tMemoryObjectReader reader(bytes.data(), bytes.size());
  long brokerStatus = 0;
  status.readExternal(reader, brokerStatus);
  // The marker read uses the same broker status as the status read, so the value returned covers
  // both.
  const u32 after = reader.readU32(brokerStatus);
  if (marker != nullptr) *marker = after;
  return brokerStatus;
}

// Returns void because the ASSERT_ macros need that. A failed ASSERT_ leaves only this helper, not
// the test that called it.
void expectSameLocation(const tStatus2& a, const tStatus2& b) {
  ASSERT_NE(a.getImplementation(), nullptr);
  ASSERT_NE(b.getImplementation(), nullptr);
  EXPECT_STREQ(a.getImplementation()->getComponentName(), b.getImplementation()->getComponentName());
  EXPECT_STREQ(a.getImplementation()->getFileName(), b.getImplementation()->getFileName());
  EXPECT_EQ(a.getImplementation()->getLineNumber(), b.getImplementation()->getLineNumber());
  EXPECT_EQ(a.getImplementation()->getCode(), b.getImplementation()->getCode());
  for (unsigned i = 0; i < 10; ++i) {
    EXPECT_EQ(a.getImplementation()->getStackTrace()[i], b.getImplementation()->getStackTrace()[i]) << i;
  }
}

// A stream written by hand: header byte count, implementation byte count, optional description.
struct tShape {
  // Counts the bytes after the count itself: 8 for the code and the implementation flag, more for
  // a header with extra bytes.
  u32 headerBytes;
  // 177 ends behind the description flag, 181 adds the high-halves word, and anything above that
  // is extra bytes to be skipped.
  u32 implementationBytes;
  // Sets the high-halves word to 1 and appends ten upper words. It needs implementationBytes of at
  // least 181, since a shorter form has no word to announce them.
  bool highHalves;
};

// Builds the stream field by field instead of through tStatus2, so that forms which writeExternal
// does not produce here can be read too. The parts of the implementation add up to 24 + 101 + 4 +
// 40 + 4 + 4 = 177 bytes, or 181 with the high-halves word.
Bytes handWritten(const tShape& shape) {
  tMemoryObjectWriter writer;
  long s = 0;
  writer.writeU32(shape.headerBytes, s);
  writer.writeI32(-42, s);
  writer.writeU32(1, s);
  // A lying count is followed by a few bytes only.
  for (u32 i = 8; i < shape.headerBytes && i < 24; ++i) writer.writeU8(0xEE, s);
  writer.writeU32(shape.implementationBytes, s);
  // The initializers zero the rest of both arrays, and the loops write them whole, so the names
  // always take 24 and 101 bytes.
  char component[24] = "comp";
  char file[101] = "dir/file";
  for (char c : component) writer.writeU8(static_cast<u8>(c), s);
  for (char c : file) writer.writeU8(static_cast<u8>(c), s);
  writer.writeU32(77, s);
  // Only the lower 32 bits of the stack entries stand here: 0x1000 for entry 0 up to 0x1009 for
  // entry 9.
  for (u32 i = 0; i < 10; ++i) writer.writeU32(0x1000 + i, s);
  writer.writeI32(-42, s);
  writer.writeU32(0, s);
  if (shape.implementationBytes >= 181) {
    writer.writeU32(shape.highHalves ? 1 : 0, s);
    // With 190 this adds nine bytes, 181 to 189. The limit of 200 keeps a count of 0xFFFFFFFF from
    // producing gigabytes.
    for (u32 i = 181; i < shape.implementationBytes && i < 200; ++i) writer.writeU8(0xDD, s);
  }
  // The upper halves follow the counted part and are not included in implementationBytes. Entry 0
  // becomes 0x70 << 32 | 0x1000, that is 0x7000001000.
  if (shape.highHalves) {
    for (u32 i = 0; i < 10; ++i) writer.writeU32(0x70 + i, s);
  }
  writer.writeU32(kMarker, s);
  return Bytes(writer.getData(), writer.getData() + writer.getSize());
}

// Compares the live block count before and after each test. TearDown runs once the test body has
// returned, so the statuses and streams local to it are already destroyed and a block still alive
// is a leak.
struct StatusStream : ::testing::Test {
  void SetUp() override { live = moxuTesting::liveBlockCount(); }
  void TearDown() override {
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
  long live = 0;
};

TEST_F(StatusStream, LayoutOfTheFixedParts) {
  // Setting the code through the reference makes no implementation, so the header's second word is
  // 0 and the marker follows at once.
  tStatus2 bare;
  bare.getCodeReference() = 5;
  EXPECT_EQ(write(bare), (Bytes{8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xFF, 0xC0, 0}));

  tStatus2 located;
  located.setCode(-2, "comp", "file", 3);
  const Bytes bytes = write(located);
  // The header is 4 + 8 = 12 bytes, then come the implementation's count (4), its fixed part
  // (181), ten high halves (40) and the marker (4).
  ASSERT_EQ(bytes.size(), 12u + 4 + 181 + 40 + 4);
  EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 16), (Bytes{1, 0, 0, 0, 181, 0, 0, 0}));
  EXPECT_EQ(std::memcmp(&bytes[16], "comp\0\0", 6), 0);
  EXPECT_EQ(std::memcmp(&bytes[16 + 24], "file\0\0", 6), 0);
  // The line number follows both name arrays, at 24 + 101 = 125 bytes into the implementation; its
  // low byte comes first.
  EXPECT_EQ(bytes[16 + 125], 3);
  // Code, description flag and the high-halves word close the fixed part.
  EXPECT_EQ(Bytes(bytes.begin() + 16 + 169, bytes.begin() + 16 + 181),
            (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(StatusStream, RoundTrips) {
  tStatus2 bare;
  bare.getCodeReference() = -88600;
  tStatus2 located;
  located.setCode(77, "a component name longer than 23", "some/file", 1234);
  tStatus2 described;
  described.setCode(-5, "tovalu", "source/status/x", 9);
  described.setDescription(tNoteDescription("travels along"));

  for (const tStatus2* original : {&bare, &located, &described}) {
    tStatus2 copy;
    copy.setCode(-1, "old", "old", 1);  // whatever was held is replaced
    u32 marker = 0;
    EXPECT_EQ(read(write(*original), copy, &marker), 0);
    EXPECT_EQ(marker, kMarker);
    EXPECT_EQ(copy.getCode(), original->getCode());
    if (original->getImplementation() == nullptr) {
      EXPECT_EQ(copy.getImplementation(), nullptr);
      continue;
    }
    expectSameLocation(*original, copy);
    const auto* description = original->getImplementation()->getDescription();
    const auto* readBack = copy.getImplementation()->getDescription();
    // Both descriptions must be present or both absent; the contents are compared only when there
    // is one.
    ASSERT_EQ(description == nullptr, readBack == nullptr);
    if (readBack != nullptr) {
      // The copy must hold an object of its own, made from the stream, and not the pointer of the
      // original.
      EXPECT_NE(readBack, description);
      EXPECT_EQ(static_cast<const tNoteDescription*>(readBack->___CPPKRLDynamicCast(&tNoteDescription::___classID))
                    ->getNote(),
                "travels along");
    }
  }
  // The captured stack has high halves, so the round trip above covered them.
  EXPECT_NE(located.getImplementation()->getStackTrace()[0] >> 32, 0u);
}

TEST_F(StatusStream, OlderAndNewerFixedParts) {
  const struct {
    const char* what;
    tShape shape;
    // Full 64-bit value expected for stack entry 0; without high halves it is the lower word
    // alone.
    std::uint64_t firstEntry;
  } cases[] = {
      {"current", {8, 181, true}, 0x0000007000001000ull},
      {"header with 4 extra bytes", {12, 181, true}, 0x0000007000001000ull},
      {"implementation without high halves", {8, 177, false}, 0x1000},
      {"high-halves word 0", {8, 181, false}, 0x1000},
      {"implementation with extra bytes", {12, 190, true}, 0x0000007000001000ull},
  };
  for (const auto& c : cases) {
    tStatus2 status;
    u32 marker = 0;
    EXPECT_EQ(read(handWritten(c.shape), status, &marker), 0) << c.what;
    EXPECT_EQ(marker, kMarker) << c.what;
    EXPECT_EQ(status.getCode(), -42) << c.what;
    ASSERT_NE(status.getImplementation(), nullptr) << c.what;
    EXPECT_STREQ(status.getImplementation()->getComponentName(), "comp");
    EXPECT_STREQ(status.getImplementation()->getFileName(), "dir/file");
    EXPECT_EQ(status.getImplementation()->getLineNumber(), 77u);
    EXPECT_EQ(status.getImplementation()->getStackTrace()[0], c.firstEntry) << c.what;
    // Only the lower half is compared, 0x1000 + 9, because the upper half is 0x79 or 0 depending
    // on the shape.
    EXPECT_EQ(status.getImplementation()->getStackTrace()[9] & 0xFFFFFFFFu, 0x1009u) << c.what;
  }
}

TEST_F(StatusStream, TruncatedStreamsEndWithTheLimitWarning) {
  tStatus2 described;
  described.setCode(-5, "tovalu", "source/status/x", 9);
  described.setDescription(tNoteDescription("a note that travels"));
  Bytes bytes = write(described);
  // Without the marker, even the longest prefix tried below lacks a byte of the status itself, so
  // each length has to run into the end.
  bytes.resize(bytes.size() - 4);  // no marker
  // Taken while described is alive, so its own blocks are part of the baseline.
  const long liveBefore = moxuTesting::liveBlockCount();
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    {
      tStatus2 status;
      tMemoryObjectReader reader(bytes.data(), length);
      long brokerStatus = 0;
      status.readExternal(reader, brokerStatus);
      EXPECT_EQ(brokerStatus, 88800) << length;
      char text[2048];
      // The text is not compared; the call makes sure that a status left half read can still be
      // rendered.
      status.toString(text, sizeof text);
    }
    EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore) << length;
  }
}

TEST_F(StatusStream, NamesReadAreAlwaysTerminated) {
  tStatus2 located;
  located.setCode(-2, "comp", "file", 3);
  Bytes bytes = write(located);
  // Overwrites both name arrays, 24 + 101 bytes from offset 16, including their terminators. The
  // reader has to put a zero in the last place of each, which leaves 23 and 100 characters.
  std::fill(bytes.begin() + 16, bytes.begin() + 16 + 125, static_cast<u8>('A'));
  tStatus2 status;
  EXPECT_EQ(read(bytes, status), 0);
  ASSERT_NE(status.getImplementation(), nullptr);
  EXPECT_EQ(std::string(status.getImplementation()->getComponentName()), std::string(23, 'A'));
  EXPECT_EQ(std::string(status.getImplementation()->getFileName()), std::string(100, 'A'));
}

TEST_F(StatusStream, LyingByteCountsStopAtTheEnd) {
  // One shape lies in the header count and the other in the implementation count. Only 16 or 19
  // filler bytes are really there, so skipping the rest must end at the stream's end with 88800.
  for (const tShape& shape : {tShape{0xFFFFFFFFu, 181, false}, tShape{8, 0xFFFFFFFFu, false}}) {
    Bytes bytes = handWritten(shape);
    tStatus2 status;
    EXPECT_EQ(read(bytes, status), 88800);
  }
}

TEST_F(StatusStream, DescriptionsThatCannotBeReadAreDropped) {
  tStatus2 described;
  described.setCode(-5, "tovalu", "source/status/x", 9);
  described.setDescription(tNoteDescription("x"));
  const Bytes good = write(described);
  const std::string name = tNoteDescription::kName;
  // Finds the class name inside the stream. The four bytes before it hold its length, which the
  // second case has to replace as well.
  const auto at = std::search(good.begin(), good.end(), name.begin(), name.end());
  ASSERT_NE(at, good.end());

  struct tCase {
    const char* what;
    Bytes bytes;
  };
  std::vector<tCase> cases;
  // Same length, no such class: the object is skipped by its body length.
  cases.push_back({"unregistered class", good});
  // Changes the last character of the name only, so every length in the stream still fits.
  cases.back().bytes[static_cast<std::size_t>(at - good.begin()) + name.size() - 1] = '?';
  // A registered class that is no description.
  Bytes foreign(good.begin(), at - 4);
  const std::string plain = "statusTest::tPlainObject";
  // Writes the length of the new name low byte first: 24 characters give 18 00 00 00 in hex.
  for (unsigned i = 0; i < 4; ++i) foreign.push_back(static_cast<u8>(plain.size() >> (8 * i)));
  foreign.insert(foreign.end(), plain.begin(), plain.end());
  // Everything behind the old name is taken over unchanged, with the body and the marker.
  foreign.insert(foreign.end(), at + static_cast<std::ptrdiff_t>(name.size()), good.end());
  cases.push_back({"not a description", foreign});

  for (const auto& c : cases) {
    tStatus2 status;
    // The marker shows that the refused object was skipped whole. The read still reports 0 and
    // keeps the location; only the description is missing.
    u32 marker = 0;
    EXPECT_EQ(read(c.bytes, status, &marker), 0) << c.what;
    EXPECT_EQ(marker, kMarker) << c.what;
    expectSameLocation(described, status);
    EXPECT_EQ(status.getImplementation()->getDescription(), nullptr) << c.what;
  }
}

TEST_F(StatusStream, NegativeStatusAndAllocationFailure) {
  tStatus2 located;
  located.setCode(3, "c", "f", 1);
  const Bytes bytes = write(located);

  // A negative status writes and reads nothing.
  tMemoryObjectWriter writer;
  long brokerStatus = -9;
  located.writeExternal(writer, brokerStatus);
  EXPECT_EQ(writer.getSize(), 0u);
  tStatus2 untouched;
  untouched.setCode(-1, "c", "f", 2);
  tMemoryObjectReader reader(bytes.data(), bytes.size());
  untouched.readExternal(reader, brokerStatus);
  EXPECT_EQ(reader.getPosition(), 0u);
  EXPECT_EQ(untouched.getCode(), -1);
  EXPECT_NE(untouched.getImplementation(), nullptr);

  // Without its implementation object the status skips the implementation's bytes (with its
  // description), so the marker behind it is read in place; the caller's status tells that
  // memory ran out, and nothing read is kept (the fixture checks for leaks).
  const struct {
    // The code the source status is written with.
    long code;
    // The code after the failed read: 3 gives way to -50352, while the negative codes -6 and -7
    // are kept.
    long result;
    bool described;
  } cases[] = {{3, -50352, false}, {-6, -6, false}, {-7, -7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    tStatus2 source;
    source.setCode(c.code, "c", "f", 1);
    if (c.described) source.setDescription(tNoteDescription("skipped along"));
    const Bytes written = write(source);
    tStatus2 status;
    tMemoryObjectReader streamReader(written.data(), written.size());
    long readStatus = 0;
    // Armed only after the stream and the reader exist, so the first allocation inside
    // readExternal fails, which is the one for the implementation object.
    moxuTesting::failNthAllocation(1);
    status.readExternal(streamReader, readStatus);
    moxuTesting::resetAllocationFaults();
    // The caller's status reports the lack of memory even where the status itself keeps its own
    // negative code.
    EXPECT_EQ(readStatus, -50352);
    EXPECT_EQ(status.getImplementation(), nullptr);
    EXPECT_EQ(status.getCode(), c.result);
    // A fresh status is needed here, because readStatus is negative by now and would stop the
    // marker from being read.
    long markerStatus = 0;
    EXPECT_EQ(streamReader.readU32(markerStatus), kMarker);
    EXPECT_EQ(markerStatus, 0);
  }
}

}  // namespace
