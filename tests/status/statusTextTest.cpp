// The text form of a status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "moxuTesting.h"
#include "status/tStatus2.h"
#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "testDescription.h"

namespace {

using nTOVAL100::tStatus2;

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIX64, value);
  return text;
}

// The whole text, built here piece by piece from what the status holds.
std::string expectedText(const tStatus2& status) {
  std::string text = "\ntStatus2 Contents:\n\tError Code = " + std::to_string(status.getCode());
  const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
  if (implementation == nullptr) return text + "\n";
  text += std::string("\n\tComponent Name = ") + implementation->getComponentName();
  text += std::string("\n\tFile Name = ") + implementation->getFileName();
  text += "\n\tLine Number = " + std::to_string(implementation->getLineNumber());
  text +=
      "\n\tAddress of Status Description = " + hex(reinterpret_cast<std::uintptr_t>(implementation->getDescription()));
  text += "\n\tStack Trace =";
  for (unsigned i = 0; i < 10; ++i) text += "\n\t\t" + hex(implementation->getStackTrace()[i]);
  if (implementation->getDescription() != nullptr) {
    char note[256];
    implementation->getDescription()->toString(note, sizeof note);
    text += std::string("\n\t") + note;
  }
  return text;
}

std::string render(const tStatus2& status, unsigned long size) {
  std::string buffer(size + 8, '#');
  status.toString(&buffer[0], size);
  if (size == 0) return buffer;
  EXPECT_EQ(buffer[size - 1], '\0') << size;
  EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << "written past the buffer";
  return std::string(buffer.c_str());
}

TEST(StatusText, WithoutImplementation) {
  tStatus2 success;
  EXPECT_EQ(render(success, 200), "\ntStatus2 Contents:\n\tError Code = 0\n");
  tStatus2 bare;
  bare.getCodeReference() = -88600;
  EXPECT_EQ(render(bare, 200), "\ntStatus2 Contents:\n\tError Code = -88600\n");
}

TEST(StatusText, FullTextWithLocationStackAndDescription) {
  tStatus2 status;
  status.setCode(-50352, "tovalu", "source/status/tStatus2Description", 4000000000u);
  const std::string withoutDescription = render(status, 4096);
  EXPECT_EQ(withoutDescription, expectedText(status));
  EXPECT_NE(withoutDescription.find("\n\tLine Number = 4000000000\n\tAddress of Status Description = 0x0\n\t"
                                    "Stack Trace =\n\t\t0x"),
            std::string::npos);

  status.setDescription(statusTest::tNoteDescription("a note"));
  const std::string full = render(status, 4096);
  EXPECT_EQ(full, expectedText(status));
  EXPECT_EQ(full.substr(full.size() - 8), "\n\ta note");
  EXPECT_EQ(full.find("0x0\n"), std::string::npos);

  // A zero stack entry reads 0x0.
  tStatus2 noStack;
  noStack._allocateImplementationObjectWithoutStackTrace(12, "c", "f", 0, nullptr);
  EXPECT_NE(render(noStack, 4096).find("Stack Trace =\n\t\t0x0\n\t\t0x0"), std::string::npos);
}

TEST(StatusText, SmallBuffersTruncateSilently) {
  tStatus2 status;
  status.setCode(-3, "tovalu", "file", 1);
  status.setDescription(statusTest::tNoteDescription("the description text"));
  const std::string full = expectedText(status);

  // Size 0 leaves the buffer alone.
  EXPECT_EQ(render(status, 0), std::string(8, '#'));
  // Pieces of the status itself are cut before the last byte; the description is handed the
  // bytes left before the last byte, so its own terminator costs one more.
  const unsigned long n = static_cast<unsigned long>(full.size());
  const std::string::size_type descriptionAt = full.size() - 20;
  const struct {
    unsigned long size;
    std::string::size_type length;
  } cases[] = {
      {1, 0},           {2, 1},         {11, 10},   {50, 49},
      {n - 20, n - 21},  // "\n" of the separator fits, the description gets 0 bytes
      {n - 19, n - 20},  // separator whole, the description gets 0 bytes
      {n - 12, n - 14},  // inside the description
      {n, n - 2},       {n + 1, n - 1}, {n + 2, n}, {n + 100, n},
  };
  ASSERT_EQ(full.substr(descriptionAt), "the description text");
  for (const auto& c : cases) {
    EXPECT_EQ(render(status, c.size), full.substr(0, c.length)) << c.size;
  }
}

// The text is the same whether the buffer holds all but the description (written in place) or
// less (written piece by piece): at every size it is the start of the whole text, cut as above.
// The status has the longest names and a long description, so large sizes reach both ways.
TEST(StatusText, EverySizeGivesTheStartOfTheWholeText) {
  tStatus2 status;
  const std::string component(23, 'c');
  const std::string file(100, 'f');
  status.setCode(-2147483647 - 1, component.c_str(), file.c_str(), 4294967295u);
  status.setDescription(statusTest::tNoteDescription(std::string(250, 'n')));
  const std::string full = expectedText(status);
  ASSERT_EQ(full.substr(full.size() - 252), "\n\t" + std::string(250, 'n'));
  const std::string::size_type descriptionAt = full.size() - 250;
  for (unsigned long size = 1; size <= full.size() + 2; ++size) {
    const std::string::size_type cut = size <= descriptionAt + 1 ? size - 1 : size - 2;
    ASSERT_EQ(render(status, size), full.substr(0, cut < full.size() ? cut : full.size())) << size;
  }
}

// The longest text a status can have before its description (the most negative code, names
// filling their fields, the largest line number, every stack entry of 16 digits) fits every
// buffer that is large enough for it, and is cut in those that are not, never written past.
TEST(StatusText, LongestTextAtEverySize) {
  tStatus2 made;
  made.setCode(-2147483647 - 1, std::string(40, 'c').c_str(), std::string(200, 'f').c_str(), 4294967295u);
  long status = 0;
  nLUMO100::tMemoryObjectWriter writer;
  made.writeExternal(writer, status);
  ASSERT_EQ(status, 0);
  std::vector<unsigned char> bytes(writer.getData(), writer.getData() + writer.getSize());
  // The stack entries' low halves follow the status's three words, the implementation's first
  // word, the names and the line number; their high halves end the stream.
  const std::size_t low = 12 + 4 + 24 + 101 + 4;
  ASSERT_EQ(bytes.size(), low + 40 + 12 + 40);
  std::fill(bytes.begin() + low, bytes.begin() + low + 40, 0xFF);
  std::fill(bytes.end() - 40, bytes.end(), 0xFF);
  tStatus2 longest;
  nLUMO100::tMemoryObjectReader reader(bytes.data(), bytes.size());
  longest.readExternal(reader, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(longest.getImplementation()->getStackTrace()[9], ~0ull);
  const std::string full = expectedText(longest);
  ASSERT_NE(full.find("\n\t\t0xFFFFFFFFFFFFFFFF"), std::string::npos);
  for (unsigned long size = 1; size <= full.size() + 40; ++size) {
    ASSERT_EQ(render(longest, size), full.substr(0, size - 1 < full.size() ? size - 1 : full.size())) << size;
  }
}

}  // namespace
