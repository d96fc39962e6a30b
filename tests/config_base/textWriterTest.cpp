// The bounded writer: copy what fits, always terminate, count the full length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/internal/tTextWriter.h"

using nTOVAL100::tTextWriter;

namespace {

TEST(TextWriter, CountsWithoutABuffer) {
  unsigned int needed = 0;
  tTextWriter writer(nullptr, 0);
  writer.append("--on");
  writer.appendDecimal(1234);
  writer.finish(&needed);
  EXPECT_EQ(needed, 9u);
  EXPECT_EQ(writer.position(), nullptr);

  char untouched[4] = {'#', '#', '#', '#'};
  tTextWriter sizeZero(untouched, 0);
  sizeZero.append("abc");
  sizeZero.finish(&needed);
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(untouched[0], '#');
}

TEST(TextWriter, CutsAndTerminates) {
  for (unsigned int size = 1; size <= 12; ++size) {
    SCOPED_TRACE(size);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    unsigned int needed = 0;
    tTextWriter writer(buffer, size);
    writer.append(" --x");
    writer.append(" on");
    writer.finish(&needed);
    const std::string full = " --x on";
    EXPECT_EQ(needed, full.size() + 1);
    EXPECT_EQ(std::string(buffer), full.substr(0, size - 1));
    EXPECT_EQ(buffer[size - 1], '\0');
    EXPECT_EQ(buffer[size], '#');  // nothing written past the buffer
  }
}

TEST(TextWriter, NestedWritersContinueAtTheTail) {
  char buffer[8];
  tTextWriter writer(buffer, sizeof buffer);
  writer.append("ab");
  // A nested writer gets the tail and the room left, writes under the same convention.
  tTextWriter nested(writer.tail(), writer.room());
  nested.append("cdefghij");
  unsigned int nestedNeeded = 0;
  nested.finish(&nestedNeeded);
  writer.commit(nestedNeeded - 1);
  writer.append("k");
  unsigned int needed = 0;
  writer.finish(&needed);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(needed, 12u);
}

// Every kind of piece, nested pieces among them, written into buffers of every size from none to
// more than the text: each holds the text cut to its size and terminated, nothing is written past
// it, and the full length is counted either way.
void writeEveryPiece(tTextWriter& writer) {
  const char field[4] = {'a', 'b', 'c', 'd'};  // fills its field: no terminator
  const char shortField[6] = "ef";
  writer.appendLiteral("lit:");
  writer.append("text");
  writer.append("piece+ignored", 5);
  writer.append(nullptr);
  writer.appendField(field, sizeof field);
  writer.appendField(shortField, sizeof shortField);
  writer.appendNumber(0xABCull, 16);
  writer.appendDecimal(18446744073709551615ull);
  writer.appendSigned(INT64_MIN);
  writer.appendNumber(5, 2);
  {
    tTextWriter nested(writer.tail(), writer.room());
    nested.appendLiteral("[nested]");
    writer.commit(nested.length());
  }
  writer.appendLiteral("");
  writer.appendSigned(-255, 16);
}

TEST(TextWriter, EveryPieceCutAtEverySize) {
  const std::string full = "lit:textpieceabcdef0xABC18446744073709551615-92233720368547758082#101[nested]-0xFF";
  unsigned int needed = 0;
  tTextWriter counter(nullptr, 0);
  writeEveryPiece(counter);
  counter.finish(&needed);
  EXPECT_EQ(needed, full.size() + 1);
  EXPECT_EQ(counter.tail(), nullptr);
  EXPECT_EQ(counter.room(), 0u);
  // Up to sizes where every number is written in place.
  for (std::size_t size = 0; size <= full.size() + 200; ++size) {
    SCOPED_TRACE(size);
    std::string buffer(size + 8, '#');
    tTextWriter writer(size > 0 ? &buffer[0] : nullptr, size);
    writeEveryPiece(writer);
    writer.finish(&needed);
    EXPECT_EQ(needed, full.size() + 1);
    EXPECT_EQ(writer.length(), full.size());
    if (size > 0) {
      EXPECT_EQ(std::string(buffer.c_str()), full.substr(0, size - 1));
    }
    EXPECT_EQ(buffer.substr(size), std::string(8, '#'));  // nothing written past the buffer
  }
}

TEST(TextWriter, NumbersInEveryRadix) {
  struct tCase {
    std::int64_t value;
    bool isSigned;
    unsigned long radix;
    const char* text;
  };
  const tCase cases[] = {
      {0, false, 10, "0"},
      {0, false, 16, "0x0"},
      {0, true, 10, "0"},
      {-1, false, 16, "0xFFFFFFFFFFFFFFFF"},
      {-1, false, 2, "2#1111111111111111111111111111111111111111111111111111111111111111"},
      {35, false, 36, "36#Z"},
      {7, false, 0, "7"},  // a radix below 2 is taken as 10
      {7, false, 1, "7"},
      {INT64_MIN, true, 10, "-9223372036854775808"},
      {INT64_MIN, true, 16, "-0x8000000000000000"},
      {INT64_MAX, true, 10, "9223372036854775807"},
      {-1, true, 10, "-1"},
      {-10, true, 8, "-8#12"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    // In place (room for the longest number) and through the scratch area (just room enough).
    for (std::size_t size : {std::size_t(200), std::strlen(c.text) + 1}) {
      std::string buffer(size, '#');
      tTextWriter writer(&buffer[0], size);
      if (c.isSigned) writer.appendSigned(c.value, c.radix);
      else writer.appendNumber(static_cast<std::uint64_t>(c.value), c.radix);
      EXPECT_STREQ(buffer.c_str(), c.text);
      EXPECT_EQ(writer.length(), std::strlen(c.text));
    }
  }
}

}  // namespace
