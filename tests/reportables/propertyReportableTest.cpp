// Property identifiers and enumerated property values: entries with empty text, where the prefix
// and the separators go, equivalence and the 32-bit treatment of long values.
#include "status/tEnumPropertyReportable.h"
#include "status/tIntrinsicTypeReportable.h"
#include "status/tPropertyIDReportable.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;

TEST_F(tValueTest, PropertyEntriesWithEmptyTextAddNothingButTheirSeparatorStays) {
  struct tCase {
    std::vector<long> ids;
    std::set<long> empty;
    const wchar_t* report;
  };
  const tCase cases[] = {
      {{7, 9}, {}, L"P T prop:7|prop:9"},
      {{7, 9}, {9}, L"P T prop:7|"},  // the separator depends on the position only
      {{7, 9}, {7}, L"P T prop:9"},   // no leading separator
      {{7, 8, 9}, {8}, L"P T prop:7|prop:9"},
      {{7, 9}, {7, 9}, L""},  // nothing at all, not even the prefix
      {{}, {}, L"P T "},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tValueTranslator translator;
    translator.emptyTexts = c.empty;
    EXPECT_EQ(reportOf(tPropertyIDReportable(c.ids, status), translator, status), c.report);
    EXPECT_EQ(status.getCode(), 0);

    // The enumerated values of one property follow the same rules.
    std::wstring expected = c.report;
    for (std::size_t at; (at = expected.find(L"prop:")) != std::wstring::npos;) expected.replace(at, 5, L"enum:3=");
    EXPECT_EQ(reportOf(tEnumPropertyReportable(3, c.ids, status), translator, status), expected);
  }
}

TEST_F(tValueTest, PropertyEntryWhoseTextSetsAnErrorContributesNothing) {
  tStatus2 status;
  tValueTranslator translator;
  translator.failOn["property"] = -5;
  EXPECT_EQ(reportOf(tPropertyIDReportable(std::vector<long>{7, 9}, status), translator, status), L"");
  EXPECT_EQ(status.getCode(), -5);

  tStatus2 enumStatus;
  translator.failOn["enum"] = -6;
  translator.offersEmptyContainers = true;
  EXPECT_EQ(reportOf(tEnumPropertyReportable(3, std::vector<long>{1}, enumStatus), translator, enumStatus), L"");
  EXPECT_EQ(enumStatus.getCode(), -6);
  // No values: prefix, title and the empty-container text.
  tStatus2 emptyStatus;
  EXPECT_EQ(reportOf(tEnumPropertyReportable(3, std::vector<long>{}, emptyStatus), translator, emptyStatus),
            L"P T (none)");
}

TEST_F(tValueTest, AnErrorFromThePrefixOrTitleEndsTheReportAfterTheFirstEntry) {
  // The entry's text is built before the prefix and title go in front of it, and follows them
  // even when either set an error; the error then ends the loop. Without entries the status is
  // looked at only before the prefix, so the empty-container text follows too.
  for (const char* kind : {"prefix", "title"}) {
    SCOPED_TRACE(kind);
    tValueTranslator translator;
    translator.offersEmptyContainers = true;
    translator.failOn[kind] = -5;
    tStatus2 made;
    const tPropertyIDReportable identifiers(std::vector<long>{7, 9}, made);
    const tEnumPropertyReportable values(3, std::vector<long>{1, 2}, made);
    const tPropertyIDReportable noIdentifiers(std::vector<long>{}, made);
    const tEnumPropertyReportable noValues(3, std::vector<long>{}, made);
    const struct {
      const iVariantReportable& reportable;
      const wchar_t* text;
    } cases[] = {
        {identifiers, L"P T prop:7"},
        {values, L"P T enum:3=1"},
        {noIdentifiers, L"P T (none)"},
        {noValues, L"P T (none)"},
    };
    for (const auto& c : cases) {
      tStatus2 status;
      EXPECT_EQ(reportOf(c.reportable, translator, status), c.text);
      EXPECT_EQ(status.getCode(), -5);
    }
  }
}

TEST_F(tValueTest, PropertyConstructorsAndEquivalence) {
  tStatus2 failed;
  failed.getCodeReference() = -1;
  EXPECT_TRUE(tPropertyIDReportable(5, failed).getData(failed).empty());
  EXPECT_EQ(tPropertyIDReportable(std::vector<long>{5}, failed).getData(failed), std::vector<long>{5});
  // The enum identifier is stored whatever the status; the one value is not.
  const tEnumPropertyReportable refused(4, 5, failed);
  EXPECT_EQ(refused.getPropertyID(failed), 4);
  EXPECT_TRUE(refused.getPropertyValues(failed).empty());
  EXPECT_EQ(tEnumPropertyReportable().getPropertyID(failed), 0);

  tStatus2 status;
  const tEnumPropertyReportable values(4, std::vector<long>{1, 2}, status);
  EXPECT_EQ(values.isEquivalent(tEnumPropertyReportable(4, std::vector<long>{1, 2}, status), status), 1u);
  EXPECT_EQ(values.isEquivalent(tEnumPropertyReportable(5, std::vector<long>{1, 2}, status), status), 0u);
  EXPECT_EQ(values.isEquivalent(tEnumPropertyReportable(4, std::vector<long>{2, 1}, status), status), 0u);
  EXPECT_EQ(values.isEquivalent(tPropertyIDReportable(std::vector<long>{1, 2}, status), status), 0u);
  const tPropertyIDReportable ids(std::vector<long>{1, 2}, status);
  EXPECT_EQ(ids.isEquivalent(tPropertyIDReportable(std::vector<long>{1, 2}, status), status), 1u);
  EXPECT_EQ(ids.isEquivalent(tIntrinsicTypeReportable<nLUMO100::i32>(std::vector<nLUMO100::i32>{1, 2}, status), status),
            0u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tValueTest, EnumReadWithANegativeStatusKeepsTheIdentifierAndTheValues) {
  tStatus2 status;
  tEnumPropertyReportable held(4, std::vector<long>{1, 2}, status);
  const tBytes stream = bytesOf(tEnumPropertyReportable(9, std::vector<long>{7}, status));
  tCountingReader reader(stream);
  long code = -3;
  held.readExternal(reader, code);
  EXPECT_EQ(code, -3);
  EXPECT_EQ(reader.i32Reads, 1u);  // the identifier is still asked for, and the count
  EXPECT_EQ(reader.u32Reads, 1u);
  EXPECT_EQ(held.getPropertyID(status), 4);
  EXPECT_EQ(held.getPropertyValues(status), (std::vector<long>{1, 2}));

  code = 0;
  EXPECT_EQ(readInto(held, stream, code), stream.size());
  EXPECT_EQ(held.getPropertyID(status), 9);
  EXPECT_EQ(held.getPropertyValues(status), std::vector<long>{7});
}

TEST_F(tValueTest, LongValuesAreKeptAs32Bits) {
  if (sizeof(long) < 8) GTEST_SKIP() << "long is 32 bits here";
  tStatus2 status;
  const long beyond = static_cast<long>(0x100000005LL);  // low 32 bits: 5
  const tPropertyIDReportable ids(std::vector<long>{beyond, -1}, status);
  EXPECT_EQ(ids.getData(status), (std::vector<long>{5, -1}));
  const tEnumPropertyReportable values(static_cast<long>(0x1FFFFFFFFLL), beyond, status);
  EXPECT_EQ(values.getPropertyID(status), -1);
  EXPECT_EQ(values.getPropertyValues(status), std::vector<long>{5});
  // What a stream carries back is what the object holds.
  tEnumPropertyReportable read;
  long code = 0;
  readInto(read, bytesOf(values), code);
  EXPECT_EQ(read.isEquivalent(values, status), 1u);
}

}  // namespace
}  // namespace reportableTest
