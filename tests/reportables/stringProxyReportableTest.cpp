// String proxies: identifiers as numbers without a lookup class, through a converter made and
// deleted on every call with one, and the errors of a class that cannot serve.
#include "platform/lumouTypes.h"
#include "status/tStringProxyReportable.h"
#include "tTableConverter.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;

// The converters are created behind generateReport, where a test never holds one, so the static
// counters are its only view of them. They outlive each test and must be zeroed here.
struct tStringProxyTest : tValueTest {
  void SetUp() override {
    tValueTest::SetUp();
    tTableConverter::made = tTableConverter::deleted = 0;
    // No test here uses identifier -1, so convert sets no failure until a test picks an
    // identifier.
    tTableConverter::failingID = -1;
  }
  void TearDown() override {
    // The member status would otherwise be destroyed only after TearDown, so whatever it holds
    // would still be there while the base class's TearDown runs.
    status = tStatus2();
    tValueTest::TearDown();
  }
  tStatus2 status;
  tValueTranslator translator;
};

TEST_F(tStringProxyTest, RendersIdentifiersThroughTheNamedConverterMadeAndDeletedOncePerCall) {
  struct tCase {
    std::vector<long> ids;
    const char* name;
    bool offersEmpty;
    const wchar_t* report;
    // The count is per report, not per identifier: three identifiers still need one converter, and
    // a named class gets one even for an empty list. Without a name there is none.
    unsigned converters;  // made and deleted
  };
  const tCase cases[] = {
      {{3, 4}, "", false, L"P T i32:3|i32:4", 0},
      {{3}, tTableConverter::kName, false, L"P T text#3", 1},
      {{3, 4, 5}, tTableConverter::kName, false, L"P T text#3|text#4|text#5", 1},
      {{}, tTableConverter::kName, true, L"P T (none)", 1},
      {{}, "", true, L"P T (none)", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tTableConverter::made = tTableConverter::deleted = 0;
    tStatus2 caseStatus;
    const tStringProxyReportable proxy(c.ids, c.name, caseStatus);
    translator.offersEmptyContainers = c.offersEmpty;
    // The translator supplies "P " as prefix and "T " as title. With an empty name the identifiers
    // then go through translateI32, giving "i32:3|i32:4"; with a name the converter supplies
    // "text#3" and the translator only the separators.
    EXPECT_EQ(reportOf(proxy, translator, caseStatus), c.report);
    EXPECT_EQ(caseStatus.getCode(), 0);
    EXPECT_EQ(tTableConverter::made, c.converters);
    EXPECT_EQ(tTableConverter::deleted, c.converters);
  }
}

TEST_F(tStringProxyTest, AClassThatCannotServeGivesAnErrorAndNoIdentifierText) {
  struct tCase {
    const char* name;
    long code;
  };
  const tCase cases[] = {
      {"no::such::class", nLUMO100::kLumoStatusClassNotFound},      // the broker's own error
      {"nTOVAL100::tTitleReportable", kStatusInterfaceNotOffered},  // registered, but no converter
      {"nTOVAL100::iStringIDToWideStringConverter", kStatusAbstractClass},
  };
  translator.offersEmptyContainers = true;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty list gives the same error as {3}, because the class is looked up even when there
    // is nothing to convert.
    for (const std::vector<long>& ids : {std::vector<long>{3}, std::vector<long>{}}) {
      tStatus2 caseStatus;
      const tStringProxyReportable proxy(ids, c.name, caseStatus);
      // The error also stops the empty-container text.
      EXPECT_EQ(reportOf(proxy, translator, caseStatus), L"P T ");
      EXPECT_EQ(caseStatus.getCode(), c.code);
    }
  }
}

TEST_F(tStringProxyTest, AConverterErrorEndsTheLoopAndTheConverterIsStillDeleted) {
  // convert(4) sets -77 but still returns "text#4", so that text is appended before the loop sees
  // the error. The separator and identifier 5 never follow.
  tTableConverter::failingID = 4;
  tTableConverter::failure = -77;
  const tStringProxyReportable proxy(std::vector<long>{3, 4, 5}, tTableConverter::kName, status);
  EXPECT_EQ(reportOf(proxy, translator, status), L"P T text#3|text#4");
  EXPECT_EQ(status.getCode(), -77);
  EXPECT_EQ(tTableConverter::made, 1u);
  EXPECT_EQ(tTableConverter::deleted, 1u);

  // A negative status on entry: nothing, no converter.
  EXPECT_EQ(reportOf(proxy, translator, status), L"");
  // Still 1 from the first report, so the second one stopped before asking for a converter.
  EXPECT_EQ(tTableConverter::made, 1u);
}

TEST_F(tStringProxyTest, ConstructorsEquivalenceAndStream) {
  tStatus2 failed;
  failed.getCodeReference() = -1;
  const tStringProxyReportable one(3, "Name", failed);
  EXPECT_EQ(one.getLookupClassName(failed), "Name");  // the name is copied whatever the status
  // Unlike the name, identifier 3 is not stored when the status is already negative.
  EXPECT_TRUE(one.getStringIDs(failed).empty());

  const tStringProxyReportable proxy(std::vector<long>{1, 2}, "Name", status);
  EXPECT_EQ(proxy.isEquivalent(tStringProxyReportable(std::vector<long>{1, 2}, "Name", status), status), 1u);
  // Names are compared with case, and the next line shows that a shorter identifier list differs
  // too.
  EXPECT_EQ(proxy.isEquivalent(tStringProxyReportable(std::vector<long>{1, 2}, "name", status), status), 0u);
  EXPECT_EQ(proxy.isEquivalent(tStringProxyReportable(std::vector<long>{1}, "Name", status), status), 0u);

  // The name comes first as a four-byte length, low byte first, and its characters without a
  // terminator. Then come the identifier count and the identifiers, four bytes each: 4 + 4 + 4 + 8
  // = 20 bytes.
  tBytes expected = {4, 0, 0, 0, 'N', 'a', 'm', 'e'};
  putU32(expected, 2);
  putU32(expected, 1);
  putU32(expected, 2);
  EXPECT_EQ(bytesOf(proxy), expected);
  tStringProxyReportable read;
  long code = 0;
  EXPECT_EQ(readInto(read, expected, code), expected.size());
  EXPECT_EQ(read.isEquivalent(proxy, status), 1u);

  // A stream that ends inside the name: the reader's 88800 and an unchanged list.
  tStringProxyReportable cut(std::vector<long>{9}, "", status);
  code = 0;
  // Six bytes hold the whole length field but only "Na" of the name.
  readInto(cut, tBytes(expected.begin(), expected.begin() + 6), code);
  EXPECT_EQ(code, kStatusStreamLimit);
  EXPECT_EQ(cut.getStringIDs(status), std::vector<long>{9});
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
}  // namespace reportableTest
