// GUID lists through translateGUID; absolute times only through the time extension.
#include <cstring>

#include "status/tGUIDReportable.h"
#include "status/tSSTimeAbsoluteReportable.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;
using nLUMO100::tGUID;

tSSTimeAbsolute timeOf(std::int64_t seconds, std::uint64_t fraction) {
  tSSTimeAbsolute time;
  time.seconds = seconds;
  time.fraction = fraction;
  return time;
}

TEST_F(tValueTest, GUIDsRenderAndDifferInAnyBit) {
  tStatus2 status;
  const tGUID a(1, 2, 3, 4);
  const tGUIDReportable guids(std::vector<tGUID>{a, tGUID(0xA, 0xB, 0xC, 0xD)}, status);
  tValueTranslator translator;
  // Words come out in hexadecimal without leading zeros, so 0xA reads as a.
  EXPECT_EQ(reportOf(guids, translator, status), L"P T guid:1-2-3-4|guid:a-b-c-d");
  translator.offersEmptyContainers = true;
  EXPECT_EQ(reportOf(tGUIDReportable(), translator, status), L"P T (none)");

  // Each round flips the top bit of one word and leaves the other three equal, so a comparison
  // that skipped a word would answer 1 in its round. For word 0 the value 1 becomes 0x80000001.
  for (unsigned word = 0; word < tGUID::kWordCount; ++word) {
    tGUID flipped = a;
    flipped.setWord(word, a.getWord(word) ^ 0x80000000u);
    EXPECT_EQ(tGUIDReportable(a, status).isEquivalent(tGUIDReportable(flipped, status), status), 0u) << word;
  }
  EXPECT_EQ(tGUIDReportable(a, status).isEquivalent(tGUIDReportable(tGUID(1, 2, 3, 4), status), status), 1u);

  // On a negative status the one-value constructor leaves the list empty, while the list
  // constructor still copies its vector.
  tStatus2 failed;
  failed.getCodeReference() = -1;
  EXPECT_TRUE(tGUIDReportable(a, failed).getGUIDs(failed).empty());
  EXPECT_EQ(tGUIDReportable(std::vector<tGUID>{a}, failed).getGUIDs(failed).size(), 1u);
}

TEST_F(tValueTest, GUIDsTravelAsTheirOwnFourWords) {
  tStatus2 status;
  const tGUIDReportable guids(std::vector<tGUID>{tGUID(1, 2, 3, 4)}, status);
  // One GUID takes 20 bytes: the 32-bit count and then the four words in order.
  tBytes expected;
  for (std::uint32_t word : {1u, 1u, 2u, 3u, 4u}) putU32(expected, word);  // count, then the GUID
  EXPECT_EQ(bytesOf(guids), expected);
  tGUIDReportable read;
  long code = 0;
  EXPECT_EQ(readInto(read, expected, code), expected.size());
  EXPECT_EQ(read.isEquivalent(guids, status), 1u);
}

TEST_F(tValueTest, TimesRenderOnlyThroughTheTimeExtension) {
  struct tCase {
    bool offersTime;
    bool offersEmpty;
    std::vector<tSSTimeAbsolute> times;
    const wchar_t* report;
  };
  const std::vector<tSSTimeAbsolute> two = {timeOf(1, 2), timeOf(3, 4)};
  // Without the time extension a list with values adds nothing, not even the prefix and title,
  // whatever the empty-container flag says. An empty list then adds the empty-container text
  // alone, if that is offered.
  const tCase cases[] = {
      {false, false, two, L""},        {false, true, two, L""}, {true, false, two, L"P T time:1.2|time:3.4"},
      {false, true, {}, L"(none)"},  // only the empty-container text
      {true, true, {}, L"P T (none)"}, {false, false, {}, L""},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tValueTranslator translator;
    translator.offersTime = c.offersTime;
    translator.offersEmptyContainers = c.offersEmpty;
    // A text that already holds something shows that rendering appends and never clears, even when
    // it adds nothing.
    std::wstring text = L"kept";
    tSSTimeAbsoluteReportable(c.times, status).generateReport(translator, text, status);
    EXPECT_EQ(text, std::wstring(L"kept") + c.report);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(tValueTest, TimesTravelAsTheWordsAtOffsets12840AndCompareByHalves) {
  tSSTimeAbsolute time;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&time);
  // Each byte holds its offset plus one, so its value in the stream tells where it came from: the
  // 13 after the count is the byte at offset 12.
  for (unsigned i = 0; i < sizeof time; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
  tStatus2 status;
  const tSSTimeAbsoluteReportable times(time, status);
  // The first word written is made of bytes 12 to 15, the last of bytes 0 to 3.
  const tBytes expected = {1, 0, 0, 0, 13, 14, 15, 16, 9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4};
  EXPECT_EQ(bytesOf(times), expected);

  tSSTimeAbsoluteReportable read;
  long code = 0;
  EXPECT_EQ(readInto(read, expected, code), expected.size());
  ASSERT_EQ(read.getAbsoluteTimes(status).size(), 1u);
  // The words travel last to first, so a reader that stored them in stream order would fail this
  // byte comparison.
  EXPECT_EQ(std::memcmp(&read.getAbsoluteTimes(status)[0], &time, sizeof time), 0);
  EXPECT_EQ(read.isEquivalent(times, status), 1u);

  // One flipped low bit in either half, with the other half equal, must be enough to make the
  // times differ.
  EXPECT_EQ(times.isEquivalent(tSSTimeAbsoluteReportable(timeOf(time.seconds, time.fraction ^ 1), status), status), 0u);
  EXPECT_EQ(times.isEquivalent(tSSTimeAbsoluteReportable(timeOf(time.seconds ^ 1, time.fraction), status), status), 0u);
}

}  // namespace
}  // namespace reportableTest
