// Ranges: rendering whatever the status, equivalence and streams, as one table over the five
// instances, then the i64 fallback and NaN bounds.
#include <limits>

#include "status/tBoundedRangeReportable.h"
#include "status/tIntrinsicTypeReportable.h"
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

// Per type: two bounds, the text of the range through tValueTranslator and the kind of call that
// renders a bound.
template <class T>
struct tRangeSample;
template <>
struct tRangeSample<i32> {
  // The literal 2147483648 does not fit a 32-bit int, so the smallest i32 is written as a
  // subtraction instead of a negated literal.
  static constexpr i32 kLower = -2147483647 - 1, kUpper = 10;
  static constexpr const wchar_t* kText = L"P T i32:-2147483648..i32:10";
  static constexpr const wchar_t* kLowerOnly = L"P T i32:-2147483648";
  static constexpr const char* kKind = "i32";
  static constexpr const char* kName = "nTOVAL100::tBoundedRangeReportable<i32>";
};
template <>
struct tRangeSample<u32> {
  static constexpr u32 kLower = 1, kUpper = 4294967295u;
  static constexpr const wchar_t* kText = L"P T u32:1..u32:4294967295";
  static constexpr const wchar_t* kLowerOnly = L"P T u32:1";
  static constexpr const char* kKind = "u32";
  static constexpr const char* kName = "nTOVAL100::tBoundedRangeReportable<u32>";
};
template <>
struct tRangeSample<i64> {
  // The upper bound is 2^32 + 5, so cutting it to its low 32 bits gives 5, while -1 stays -1. A
  // bound that fits in 32 bits would not show the cut.
  static constexpr i64 kLower = -1, kUpper = 4294967301LL;
  static constexpr const wchar_t* kText = L"P T i32:-1..i32:5";  // no i64 extension: the low 32 bits
  static constexpr const wchar_t* kLowerOnly = L"P T i32:-1";
  // Names the call that is really made: without the i64 extension the bounds go through the i32
  // one, so a failure set for "i64" would not hit them.
  static constexpr const char* kKind = "i32";
  static constexpr const char* kName = "nTOVAL100::tBoundedRangeReportable<i64>";
};
template <>
struct tRangeSample<u64> {
  static constexpr u64 kLower = 0, kUpper = 18446744073709551615ull;
  static constexpr const wchar_t* kText = L"P T u64:0..u64:18446744073709551615";
  static constexpr const wchar_t* kLowerOnly = L"P T u64:0";
  static constexpr const char* kKind = "u64";
  static constexpr const char* kName = "nTOVAL100::tBoundedRangeReportable<u64>";
};
template <>
struct tRangeSample<f64> {
  // Both values are exact in binary, so the text and the comparisons need no tolerance.
  static constexpr f64 kLower = -0.5, kUpper = 2.5;
  static constexpr const wchar_t* kText = L"P T f64:-0.5..f64:2.5";
  static constexpr const wchar_t* kLowerOnly = L"P T f64:-0.5";
  static constexpr const char* kKind = "f64";
  static constexpr const char* kName = "nTOVAL100::tBoundedRangeReportable<f64>";
};

template <class T>
struct tRangeTest : tValueTest {
  using tRange = tBoundedRangeReportable<T>;
  using tSamples = tRangeSample<T>;
  tStatus2 status;
  // Must stay declared after status: members are initialised in declaration order, and this
  // initialiser passes status to the constructor.
  tRange range{tSamples::kLower, tSamples::kUpper, status};
};
using tRangeTypes = ::testing::Types<i32, u32, i64, u64, f64>;
// Runs each TYPED_TEST below once per listed type. A type added to the list also needs its own
// tRangeSample, because the primary template is only declared.
TYPED_TEST_SUITE(tRangeTest, tRangeTypes);

TYPED_TEST(tRangeTest, RendersLowerSeparatorUpperAndAlwaysThePrefix) {
  using tS = typename TestFixture::tSamples;
  tValueTranslator translator;
  EXPECT_EQ(reportOf(this->range, translator, this->status), tS::kText);
  EXPECT_EQ(this->status.getCode(), 0);

  // A negative status on entry still gets prefix and title.
  tStatus2 failed;
  failed.getCodeReference() = -4;
  EXPECT_EQ(reportOf(this->range, translator, failed), L"P T ");
  EXPECT_EQ(failed.getCode(), -4);

  // An error from the lower bound's text ends the range after that text.
  tValueTranslator failing;
  // Both bounds use the same kind of call, so the lower one meets the failure first. Its text is
  // still expected in the report, but the separator and the upper bound are not.
  failing.failOn[tS::kKind] = -6;
  tStatus2 failing6;
  EXPECT_EQ(reportOf(this->range, failing, failing6), tS::kLowerOnly);
  EXPECT_EQ(failing6.getCode(), -6);
}

TYPED_TEST(tRangeTest, StreamsBothBoundsIntoADefaultObject) {
  using tR = typename TestFixture::tRange;
  using tS = typename TestFixture::tSamples;
  const tBytes stream = bytesOf(this->range);
  // The stream is the two values and nothing else: 8 bytes for i32, 16 for f64.
  EXPECT_EQ(stream.size(), 2 * sizeof(TypeParam));
  tR read;
  EXPECT_EQ(read.getLowerBound(this->status), TypeParam{});
  long code = 0;
  EXPECT_EQ(readInto(read, stream, code), stream.size());
  EXPECT_EQ(code, 0);
  // For u64 the lower sample is 0, the same as the default checked above, so there the upper bound
  // is what shows that the read took place.
  EXPECT_EQ(read.getLowerBound(this->status), tS::kLower);
  EXPECT_EQ(read.getUpperBound(this->status), tS::kUpper);
  EXPECT_EQ(read.isEquivalent(this->range, this->status), 1u);

  // Nothing is read on a negative status.
  tR untouched(tS::kUpper, tS::kUpper, this->status);
  code = -2;
  EXPECT_EQ(readInto(untouched, stream, code), 0u);
  EXPECT_EQ(untouched.getLowerBound(this->status), tS::kUpper);
}

TYPED_TEST(tRangeTest, EquivalentOnlyWithBothBoundsEqualInTheSameInstance) {
  using tR = typename TestFixture::tRange;
  using tS = typename TestFixture::tSamples;
  tStatus2& s = this->status;
  EXPECT_EQ(this->range.isEquivalent(tR(tS::kLower, tS::kUpper, s), s), 1u);
  // These two cases change one bound at a time, so a comparison that looked at just one of them
  // would fail here.
  EXPECT_EQ(this->range.isEquivalent(tR(tS::kUpper, tS::kUpper, s), s), 0u);
  EXPECT_EQ(this->range.isEquivalent(tR(tS::kLower, tS::kLower, s), s), 0u);
  EXPECT_EQ(this->range.isEquivalent(tIntrinsicTypeReportable<TypeParam>(tS::kLower, s), s), 0u);
  // Not being equivalent, even to an object of another class, is an answer and not an error: the
  // status stays 0.
  EXPECT_EQ(s.getCode(), 0);

  long code = 0;
  EXPECT_EQ(this->range.getClass(code).getName(code), tS::kName);
  nLUMO100::iCloneable* clone = this->range.clone(code);
  ASSERT_NE(clone, nullptr);
  // clone returns the iCloneable interface, so the cast by class id gets back to the concrete
  // range before its bounds can be compared.
  const auto* copy = static_cast<const tR*>(clone->___CPPKRLDynamicCast(&tR::___classID));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->isEquivalent(this->range, s), 1u);
  // The copy is given back through its class, which takes the object behind the interface; copy
  // and clone must not be used after this.
  tR::staticGetClass(code).deleteInstance(clone->___ORBGetTObject(), code);
}

TEST_F(tValueTest, I64RangeUsesTheExtensionOrTheLow32BitsAndDropsWhatTheLookupReports) {
  tStatus2 status;
  const tBoundedRangeReportable<i64> range(-1, 4294967301LL, status);
  tValueTranslator with;
  with.offersI64 = true;
  EXPECT_EQ(reportOf(range, with, status), L"P T i64:-1..i64:4294967301");
  tValueTranslator failingLookup;
  // Makes the search for the extension fail, not the rendering of a bound. The range falls back to
  // i32, and -9 does not reach the status, unlike the -6 of a failing bound in the typed test.
  failingLookup.failOn["lookup"] = -9;
  EXPECT_EQ(reportOf(range, failingLookup, status), L"P T i32:-1..i32:5");
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tValueTest, RangeWithANaNBoundIsNeverEquivalent) {
  tStatus2 status;
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const tBoundedRangeReportable<f64> range(0.0, nan, status);
  // The range is compared with itself, so a shortcut on equal addresses would wrongly give 1; NaN
  // differs from every value, itself included.
  EXPECT_EQ(range.isEquivalent(range, status), 0u);
  // -0.0 and 0.0 are equal as values but differ in their bits, so a bytewise comparison of the
  // bounds would fail here.
  EXPECT_EQ(tBoundedRangeReportable<f64>(-0.0, 1.0, status)
                .isEquivalent(tBoundedRangeReportable<f64>(0.0, 1.0, status), status),
            1u);
}

}  // namespace
}  // namespace reportableTest
