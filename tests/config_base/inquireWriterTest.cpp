// The inquire convention: copy what fits, always terminate, report the full length plus one.
#include <gtest/gtest.h>

#include <cstring>

#include "support/internal/tInquireWriter.h"

using nTOVAL100::tInquireWriter;

namespace {

TEST(InquireWriter, CountsWithoutABuffer) {
  unsigned int needed = 0;
  tInquireWriter writer(nullptr, 0);
  writer.append("--on");
  writer.appendDecimal(1234);
  writer.finish(&needed);
  EXPECT_EQ(needed, 9u);
  EXPECT_EQ(writer.position(), nullptr);

  char untouched[4] = {'#', '#', '#', '#'};
  tInquireWriter sizeZero(untouched, 0);
  sizeZero.append("abc");
  sizeZero.finish(&needed);
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(untouched[0], '#');
}

TEST(InquireWriter, CutsAndTerminates) {
  for (unsigned int size = 1; size <= 12; ++size) {
    SCOPED_TRACE(size);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    unsigned int needed = 0;
    tInquireWriter writer(buffer, size);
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

TEST(InquireWriter, NestedWritersContinueAtTheTail) {
  char buffer[8];
  tInquireWriter writer(buffer, sizeof buffer);
  writer.append("ab");
  // A nested writer gets the tail and the room left, writes under the same convention.
  tInquireWriter nested(writer.tail(), writer.room());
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

}  // namespace
