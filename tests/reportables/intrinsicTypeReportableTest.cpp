// Lists of plain values: rendering, equivalence, cloning and streams, as one table over the five
// numeric instances, then what only i64, f64 and wide strings do.
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/tClass.h"
#include "status/tBoundedRangeReportable.h"
#include "status/tIntrinsicTypeReportable.h"
#include "status/tPropertyIDReportable.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;
using nLUMO100::f64;
using nLUMO100::i32;
using nLUMO100::i64;
using nLUMO100::u32;
using nLUMO100::u64;

// Per numeric type: three distinct values, the kind of translator call that renders them, their
// text through tValueTranslator and the registered class name.
template <class T>
struct tSample;
// The values include a negative number and the largest i32, so a loss of sign or range on the way
// to the text or the stream would show.
template <>
struct tSample<i32> {
  static std::vector<i32> values() { return {5, -7, 2147483647}; }
  static constexpr const char* kKind = "i32";
  static std::string text(i32 v) { return "i32:" + std::to_string(v); }
  static constexpr const char* kName = "nTOVAL100::tIntrinsicTypeReportable<i32>";
};
template <>
struct tSample<u32> {
  // 4294967295 would read as -1 if it passed through a signed 32-bit call, so it proves that u32
  // has a call of its own.
  static std::vector<u32> values() { return {5, 4294967295u, 0}; }
  static constexpr const char* kKind = "u32";
  static std::string text(u32 v) { return "u32:" + std::to_string(v); }
  static constexpr const char* kName = "nTOVAL100::tIntrinsicTypeReportable<u32>";
};
// Without the i64 extension (the default of tValueTranslator) values within 32 bits pass to
// translateI32 unchanged.
template <>
struct tSample<i64> {
  static std::vector<i64> values() { return {5, -1, -2147483647}; }
  static constexpr const char* kKind = "i32";
  static std::string text(i64 v) { return "i32:" + std::to_string(v); }
  static constexpr const char* kName = "nTOVAL100::tIntrinsicTypeReportable<i64>";
};
template <>
struct tSample<u64> {
  // The largest u64 fits neither a signed 64-bit nor a 32-bit call. No extension has to be
  // switched on in the translator for this type, unlike for i64.
  static std::vector<u64> values() { return {5, 18446744073709551615ull, 0}; }
  static constexpr const char* kKind = "u64";
  static std::string text(u64 v) { return "u64:" + std::to_string(v); }
  static constexpr const char* kName = "nTOVAL100::tIntrinsicTypeReportable<u64>";
};
template <>
struct tSample<f64> {
  static std::vector<f64> values() { return {1.5, -0.25, 1e300}; }
  static constexpr const char* kKind = "f64";
  // The %g format keeps six significant digits, which is enough for these samples: 1.5 gives
  // f64:1.5 and 1e300 gives f64:1e+300. A sample with more digits would lose some in the expected
  // text.
  static std::string text(f64 v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "f64:%g", v);
    return buffer;
  }
  static constexpr const char* kName = "nTOVAL100::tIntrinsicTypeReportable<f64>";
};

// Widens one char at a time without decoding, so it suits the plain ASCII texts built here and not
// multibyte ones.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

template <class T>
struct tNumericListTest : tValueTest {
  using tReportable = tIntrinsicTypeReportable<T>;
  using tS = tSample<T>;
  // Builds the expected report with a separator before every value except the first, so {5, -7} as
  // i32 gives "P T i32:5|i32:-7". An empty list leaves "P T " with its trailing space.
  std::wstring textOf(const std::vector<T>& values) {
    std::string text = "P T ";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : "|") + tS::text(values[i]);
    return wide(text);
  }
};
using tNumericTypes = ::testing::Types<i32, u32, i64, u64, f64>;
// Every TYPED_TEST below runs once per type in this list. A type added to it also needs its own
// tSample specialization, because the primary template is declared without a body.
TYPED_TEST_SUITE(tNumericListTest, tNumericTypes);

TYPED_TEST(tNumericListTest, RendersPrefixTitleAndSeparatedValues) {
  using tR = typename TestFixture::tReportable;
  const std::vector<TypeParam> all = TestFixture::tS::values();
  // One value shows that no separator is added at either end, and three show one between each pair
  // of neighbours.
  for (std::size_t count : {std::size_t{1}, std::size_t{3}}) {
    tStatus2 status;
    const std::vector<TypeParam> values(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    const tR reportable(values, status);
    tValueTranslator translator;
    std::wstring text = L">";  // the report is appended to what the text holds
    reportable.generateReport(translator, text, status);
    EXPECT_EQ(text, L">" + this->textOf(values));
    EXPECT_EQ(status.getCode(), 0);
  }
}

TYPED_TEST(tNumericListTest, EmptyListShowsTheEmptyContainerTextOnlyWhenOffered) {
  using tR = typename TestFixture::tReportable;
  const tR empty;
  tStatus2 status;
  tValueTranslator without;
  // The prefix and title are written before the list is found to be empty, so they stay even when
  // there is no text to follow them.
  EXPECT_EQ(reportOf(empty, without, status), L"P T ");
  tValueTranslator with;
  with.offersEmptyContainers = true;
  EXPECT_EQ(reportOf(empty, with, status), L"P T (none)");
  EXPECT_EQ(status.getCode(), 0);
}

TYPED_TEST(tNumericListTest, ATranslatorErrorEndsTheListAfterItsText) {
  using tR = typename TestFixture::tReportable;
  const std::vector<TypeParam> values = TestFixture::tS::values();
  tStatus2 status;
  const tR reportable(values, status);
  tValueTranslator translator;
  // The translator sets the error while rendering the first value, whose text is still kept. The
  // loop then stops before the next separator, so the i32 list ends as "P T i32:5" with status -7.
  translator.failOn[TestFixture::tS::kKind] = -7;
  EXPECT_EQ(reportOf(reportable, translator, status), wide("P T " + TestFixture::tS::text(values[0])));
  EXPECT_EQ(status.getCode(), -7);
}

// Rendering and writing produce nothing on a negative status. Reading still makes the call for the
// count, but it must store nothing and must leave the code at -3.
TYPED_TEST(tNumericListTest, ANegativeStatusChangesNothingButTheReaderIsAskedForTheCount) {
  using tR = typename TestFixture::tReportable;
  const std::vector<TypeParam> values = TestFixture::tS::values();
  tStatus2 ok;
  tR reportable(values, ok);
  tStatus2 failed;
  failed.getCodeReference() = -3;
  tValueTranslator translator;
  EXPECT_EQ(reportOf(reportable, translator, failed), L"");
  EXPECT_TRUE(bytesOf(reportable, -3).empty());

  // The stream holds only the second value, so if reading took anything from it the list would no
  // longer equal the three values held before.
  const tBytes stream = bytesOf(tR(std::vector<TypeParam>{values[1]}, ok));
  tCountingReader reader(stream);
  long code = -3;
  reportable.readExternal(reader, code);
  EXPECT_EQ(reader.u32Reads, 1u);
  EXPECT_EQ(code, -3);
  EXPECT_EQ(reportable.getValues(ok), values);
}

TYPED_TEST(tNumericListTest, StreamsIntoAFreshObjectAndStopsAtACountCutShort) {
  using tR = typename TestFixture::tReportable;
  const std::vector<TypeParam> values = TestFixture::tS::values();
  tStatus2 status;
  const tR written(values, status);
  const tBytes stream = bytesOf(written);
  // The count takes 4 bytes and each value its own size, without padding: 16 bytes for three i32
  // values and 28 for three f64 values.
  EXPECT_EQ(stream.size(), 4 + 3 * sizeof(TypeParam));

  tR read;
  long code = 0;
  EXPECT_EQ(readInto(read, stream, code), stream.size());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read.getValues(status), values);
  EXPECT_EQ(read.isEquivalent(written, status), 1u);

  // A reader that reports 88800 for the count leaves the values as they were.
  tR kept(std::vector<TypeParam>{values[2]}, status);
  code = 0;
  // Two bytes are half of the count, so the read fails before any value is reached.
  readInto(kept, tBytes(stream.begin(), stream.begin() + 2), code);
  EXPECT_EQ(code, kStatusStreamLimit);
  EXPECT_EQ(kept.getValues(status), std::vector<TypeParam>{values[2]});
}

TYPED_TEST(tNumericListTest, EquivalentOnlyToTheSameInstanceWithTheSameValuesInOrder) {
  using tR = typename TestFixture::tReportable;
  const std::vector<TypeParam> values = TestFixture::tS::values();
  tStatus2 status;
  const tR reportable(values, status);
  // The other lists are near misses: the same values in another order, a leading part of the list,
  // and lists of other classes. The shorter list would pass a comparison that looked only at the
  // common length, and the property list begins with the same numbers as the i32 sample.
  const tR reversed(std::vector<TypeParam>(values.rbegin(), values.rend()), status);
  const tR shorter(std::vector<TypeParam>(values.begin(), values.end() - 1), status);
  const tIntrinsicTypeReportable<std::wstring> strings(std::vector<std::wstring>{L"5"}, status);
  const tPropertyIDReportable properties(std::vector<long>{5, -7}, status);

  EXPECT_EQ(reportable.isEquivalent(tR(values, status), status), 1u);
  EXPECT_EQ(tR().isEquivalent(tR(), status), 1u);
  EXPECT_EQ(reportable.isEquivalent(reversed, status), 0u);
  EXPECT_EQ(reportable.isEquivalent(shorter, status), 0u);
  EXPECT_EQ(reportable.isEquivalent(strings, status), 0u);
  EXPECT_EQ(reportable.isEquivalent(properties, status), 0u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tValueTest, AnObjectRecordedUnderTheSameClassThatDoesNotCastGives89000) {
  // Equal recorded classes are not enough: the other object must also be of the class.
  tStatus2 status;
  const tIntrinsicTypeReportable<i32> numbers(std::vector<i32>{1, 2}, status);
  const tBoundedRangeReportable<i32> range(1, 2, status);
  tPropertyIDReportable posingAsNumbers(std::vector<long>{1, 2}, status);
  tIntrinsicTypeReportable<i32> posingAsRange(std::vector<i32>{1, 2}, status);
  long code = 0;
  // Overwriting the recorded class makes both sides report the same class while the C++ types stay
  // different. This gets the comparison past its class check and on to the cast, which then fails.
  posingAsNumbers.setTObjectClass(numbers.getClass(code), code);
  posingAsRange.setTObjectClass(range.getClass(code), code);
  ASSERT_EQ(code, 0);
  struct tCase {
    const iVariantReportable& self;
    const iVariantReportable& other;
  };
  const tCase cases[] = {{numbers, posingAsNumbers}, {range, posingAsRange}};
  for (const tCase& c : cases) {
    tStatus2 fresh;
    EXPECT_EQ(c.self.isEquivalent(c.other, fresh), 0u);
    EXPECT_EQ(fresh.getCode(), kStatusInterfaceNotOffered);
    // An error already in the status wins: the answer is still 0, but -3 is not replaced by the
    // code for the failed cast.
    tStatus2 failed;
    failed.getCodeReference() = -3;
    EXPECT_EQ(c.self.isEquivalent(c.other, failed), 0u);
    EXPECT_EQ(failed.getCode(), -3);
  }
}

TYPED_TEST(tNumericListTest, IsRegisteredAndClonesWithItsValues) {
  using tR = typename TestFixture::tReportable;
  long code = 0;
  const nLUMO100::tClass registered = nLUMO100::tClass::forName(TestFixture::tS::kName, code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(registered, tR::staticGetClass(code));
  // The instance comes from the registered class and goes back through deleteInstance of that
  // class, not through delete. The casts before it check that the object answers for its own class
  // and for the interface, and gives null for an unrelated class.
  nLUMO100::tObject* made = registered.newInstance(code);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->___CPPKRLDynamicCast(&tR::___classID), nullptr);
  EXPECT_NE(made->___CPPKRLDynamicCast(&iVariantReportable::___classID), nullptr);
  EXPECT_EQ(made->___CPPKRLDynamicCast(&tPropertyIDReportable::___classID), nullptr);
  registered.deleteInstance(made, code);

  tStatus2 status;
  const tR source(TestFixture::tS::values(), status);
  nLUMO100::iCloneable* clone = source.clone(code);
  ASSERT_NE(clone, nullptr);
  const auto* copy = static_cast<const tR*>(clone->___CPPKRLDynamicCast(&tR::___classID));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getValues(status), TestFixture::tS::values());
  EXPECT_EQ(copy->getClass(code).getName(code), TestFixture::tS::kName);
  // The clone is held through an interface pointer, while deleteInstance needs the tObject, so
  // that is asked for first. The copy pointer refers to the same object, so every check on it has
  // to come before this line.
  registered.deleteInstance(clone->___ORBGetTObject(), code);
  EXPECT_EQ(code, 0);
}

// The two constructors treat a failed status differently: one value is dropped and the list stays
// empty, but a whole list is copied anyway. Neither changes the code already in the status.
TYPED_TEST(tNumericListTest, OneValueConstructorTakesNothingOnANegativeStatusButTheListIsCopied) {
  using tR = typename TestFixture::tReportable;
  const std::vector<TypeParam> values = TestFixture::tS::values();
  tStatus2 failed;
  failed.getCodeReference() = -1;
  EXPECT_TRUE(tR(values[0], failed).getValues(failed).empty());
  EXPECT_EQ(tR(values, failed).getValues(failed), values);
  EXPECT_EQ(failed.getCode(), -1);
}

// --- i64 ---------------------------------------------------------------------------------------

TEST_F(tValueTest, I64FallsBackToTheLow32BitsReadAsSigned) {
  struct tCase {
    i64 value;
    const wchar_t* fallback;
  };
  // The fallback keeps the value modulo 2^32 and reads it as signed. 5000000000 - 4294967296 gives
  // 705032704, and 2147483648 is 2^31, whose single set bit is the sign bit, so it turns negative.
  const tCase cases[] = {
      {5000000000LL, L"i32:705032704"}, {4294967301LL, L"i32:5"}, {-1, L"i32:-1"}, {2147483648LL, L"i32:-2147483648"}};
  for (const tCase& c : cases) {
    tStatus2 status;
    const tIntrinsicTypeReportable<i64> reportable(c.value, status);
    tValueTranslator without;
    EXPECT_EQ(reportOf(reportable, without, status), std::wstring(L"P T ") + c.fallback);
    tValueTranslator with;
    with.offersI64 = true;
    EXPECT_EQ(reportOf(reportable, with, status), L"P T i64:" + std::to_wstring(c.value));
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(tValueTest, I64LooksTheExtensionUpOnceAfterTheTitleOnACopyOfTheStatus) {
  tStatus2 status;
  // Three values against one expected lookup show that the extension is fetched once per report
  // and not once per value. As it is not offered, all three values take the 32-bit fallback.
  const tIntrinsicTypeReportable<i64> reportable(std::vector<i64>{1, 2, 3}, status);
  tValueTranslator translator;
  translator.failOn["lookup"] = -9;  // whatever the lookup reports stays in the copy
  std::wstring text;
  reportable.generateReport(translator, text, status);
  EXPECT_EQ(text, L"P T i32:1|i32:2|i32:3");
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(translator.lookups, std::vector<std::string>{"nTOVAL100::iReportableTranslatorForI64@0"});
}

// --- f64 ---------------------------------------------------------------------------------------

TEST_F(tValueTest, F64ComparesByIEEEEquality) {
  tStatus2 status;
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const tIntrinsicTypeReportable<f64> withNaN(std::vector<f64>{1.0, nan}, status);
  // NaN is unequal to itself, so a list that holds one is not equivalent even to the same object.
  // A shortcut that compared addresses or raw bytes would answer 1 here. The zeros below are the
  // opposite case: their bits differ, yet they count as equal.
  EXPECT_EQ(withNaN.isEquivalent(withNaN, status), 0u);
  EXPECT_EQ(
      tIntrinsicTypeReportable<f64>(0.0, status).isEquivalent(tIntrinsicTypeReportable<f64>(-0.0, status), status), 1u);
  // The stream keeps the bits: -0.0 comes back negative.
  tIntrinsicTypeReportable<f64> read;
  long code = 0;
  readInto(read, bytesOf(tIntrinsicTypeReportable<f64>(-0.0, status)), code);
  ASSERT_EQ(read.getValues(status).size(), 1u);
  // The sign bit has to be asked for directly, because -0.0 == 0.0 is true and an ordinary
  // comparison would miss a lost sign.
  EXPECT_TRUE(std::signbit(read.getValues(status)[0]));
}

// --- wide strings ------------------------------------------------------------------------------

TEST_F(tValueTest, WideStringsRenderCompareAndStream) {
  using tR = tIntrinsicTypeReportable<std::wstring>;
  tStatus2 status;
  const tR reportable(std::vector<std::wstring>{L"ab", L"", L"c"}, status);
  tValueTranslator translator;
  // An empty string still gets its own translator call and separator, unlike a property entry with
  // empty text.
  EXPECT_EQ(reportOf(reportable, translator, status), L"P T ws:ab|ws:|ws:c");

  EXPECT_EQ(reportable.isEquivalent(tR(std::vector<std::wstring>{L"ab", L"", L"c"}, status), status), 1u);
  EXPECT_EQ(reportable.isEquivalent(tR(std::vector<std::wstring>{L"ab", L"", L"C"}, status), status), 0u);
  // A string of one null character has length 1 and must differ from the empty string. A
  // comparison that stopped at the terminator would take them for equal.
  EXPECT_EQ(reportable.isEquivalent(tR(std::vector<std::wstring>{L"ab", std::wstring(1, L'\0'), L"c"}, status), status),
            0u);

  tR read;
  long code = 0;
  // The list includes an empty string in the middle, so reading has to keep it as an entry and
  // still find the start of the next one.
  const tBytes stream = bytesOf(reportable);
  EXPECT_EQ(readInto(read, stream, code), stream.size());
  EXPECT_EQ(read.getValues(status), reportable.getValues(status));

  long nameCode = 0;
  // The class name spells the element type as _STL::wstring, and the match is on the exact text.
  EXPECT_EQ(reportable.getClass(nameCode).getName(nameCode), "nTOVAL100::tIntrinsicTypeReportable<_STL::wstring>");
}

}  // namespace
}  // namespace reportableTest
