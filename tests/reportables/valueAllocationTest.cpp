// Memory running out at each allocation of the value reportables in turn: the failing step
// reports -50352 (with its location where it has a status to set it in), what was stored stays,
// and nothing leaks.
#include <functional>
#include <set>

#include "status/brokerObjects.h"
#include "status/tBoundedRangeReportable.h"
#include "status/tEnumPropertyReportable.h"
#include "status/tGUIDReportable.h"
#include "status/tIntrinsicTypeReportable.h"
#include "status/tPropertyIDReportable.h"
#include "status/tSSTimeAbsoluteReportable.h"
#include "status/tStringProxyReportable.h"
#include "tHeapReplacement.h"
#include "tTableConverter.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;

// Runs step with the kth allocation through operator new failing, for k = 1, 2, ... until a run
// makes fewer than k allocations. check(status) looks at each failed run; the locations that
// reported -50352 are returned.
std::set<std::string> failEachHeapAllocation(
    const std::function<void(tStatus2&)>& step, const std::function<void(tStatus2&)>& check,
    const std::function<void()>& prepare = [] {}) {
  std::set<std::string> locations;
  for (unsigned long k = 1;; ++k) {
    prepare();
    const long live = failingHeap::liveCount();
    const unsigned long before = failingHeap::allocationCount();
    tStatus2 status;
    failingHeap::failNth(k);
    step(status);
    failingHeap::reset();
    const bool reached = failingHeap::allocationCount() - before >= k;
    // The status holds platform memory only, so the heap is back where it was.
    EXPECT_EQ(failingHeap::liveCount(), live) << "allocation " << k;
    if (!reached) break;
    EXPECT_EQ(status.getCode(), kStatusMemoryNotAvailable) << "allocation " << k;
    locations.insert(locationOf(status));
    check(status);
  }
  return locations;
}

// Arguments are made before the faults are injected, so that every failing allocation is the
// library's.
const std::wstring kLong = L"a wide string too long to be stored in place";
const std::vector<std::wstring> kLongs = {kLong, kLong};
const std::string kLongName = "a lookup class name too long to be stored in place";
const std::vector<long> kIDs = {1, 2, 3};
const std::vector<nLUMO100::tGUID> kGUIDs(2);
const std::vector<tSSTimeAbsolute> kTimes(2);

TEST_F(tValueTest, ConstructorsReportTheStepThatRanOutOfMemory) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  struct tCase {
    const char* what;
    std::function<void(tStatus2&)> make;
    std::set<std::string> locations;
  };
  const std::string tStringProxy = "source/status/tStringProxyReportable:";
  const tCase cases[] = {
      {"one string",
       [](tStatus2& s) { tIntrinsicTypeReportable<std::wstring>(kLong, s); },
       {"source/status/tIntrinsicTypeReportable:44"}},
      {"string list",
       [](tStatus2& s) { tIntrinsicTypeReportable<std::wstring>(kLongs, s); },
       {"source/status/tIntrinsicTypeReportable:52"}},
      {"property", [](tStatus2& s) { tPropertyIDReportable(5, s); }, {"source/status/tPropertyIDReportable:52"}},
      {"properties", [](tStatus2& s) { tPropertyIDReportable(kIDs, s); }, {"source/status/tPropertyIDReportable:61"}},
      {"enum value",
       [](tStatus2& s) { tEnumPropertyReportable(1, 5, s); },
       {"source/status/tEnumPropertyReportable:57"}},
      {"enum values",
       [](tStatus2& s) { tEnumPropertyReportable(1, kIDs, s); },
       {"source/status/tEnumPropertyReportable:69"}},
      {"guid", [](tStatus2& s) { tGUIDReportable(kGUIDs[0], s); }, {"source/status/tGUIDReportable:50"}},
      {"guids", [](tStatus2& s) { tGUIDReportable(kGUIDs, s); }, {"source/status/tGUIDReportable:60"}},
      {"time",
       [](tStatus2& s) { tSSTimeAbsoluteReportable(kTimes[0], s); },
       {"source/status/tSSTimeAbsoluteReportable:58"}},
      {"times",
       [](tStatus2& s) { tSSTimeAbsoluteReportable(kTimes, s); },
       {"source/status/tSSTimeAbsoluteReportable:70"}},
      {"proxy of one",
       [](tStatus2& s) { tStringProxyReportable(5, kLongName, s); },
       {tStringProxy + "54", tStringProxy + "59"}},
      {"proxy of a list",
       [](tStatus2& s) { tStringProxyReportable(kIDs, kLongName, s); },
       {tStringProxy + "73", tStringProxy + "74"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failEachHeapAllocation(c.make, [](tStatus2&) {}), c.locations);
  }
}

TEST_F(tValueTest, AFailedCopyMarksTheListFailedUntilTheNextRead) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  tStatus2 status;
  const tIntrinsicTypeReportable<std::wstring> source(std::vector<std::wstring>{kLong}, status);
  tIntrinsicTypeReportable<std::wstring> target(std::vector<std::wstring>{L"kept"}, status);
  failingHeap::failNth(1);
  target = source;
  failingHeap::reset();
  EXPECT_EQ(target.getValues(status), std::vector<std::wstring>{L"kept"});  // nothing lost

  const tBytes stream = bytesOf(source);
  tCountingReader reader(stream);
  long code = 0;
  target.readExternal(reader, code);
  EXPECT_EQ(code, kStatusMemoryNotAvailable);
  EXPECT_EQ(reader.u32Reads, 1u);  // the count is still asked for
  EXPECT_EQ(target.getValues(status), std::vector<std::wstring>{L"kept"});
}

TEST_F(tValueTest, ReadingReportsAListThatCannotGrowAndKeepsNoHalfList) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  tStatus2 status;
  const tBytes stream = bytesOf(tIntrinsicTypeReportable<nLUMO100::u32>(std::vector<nLUMO100::u32>(40, 7), status));
  for (unsigned long k = 1; k <= 8; ++k) {
    tIntrinsicTypeReportable<nLUMO100::u32> read;
    long code = 0;
    const unsigned long before = failingHeap::allocationCount();
    failingHeap::failNth(k);
    readInto(read, stream, code);
    failingHeap::reset();
    if (failingHeap::allocationCount() - before < k) break;
    EXPECT_EQ(code, kStatusMemoryNotAvailable);
    EXPECT_TRUE(read.getValues(status).empty());
    code = 0;
    readInto(read, stream, code);  // the list stays marked failed
    EXPECT_EQ(code, kStatusMemoryNotAvailable);
  }
}

TEST_F(tValueTest, CloneFailsWholeWhenTheObjectOrItsValuesCannotBeMade) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  tStatus2 status;
  const tStringProxyReportable source(kIDs, kLongName, status);
  // The object itself, from the platform allocator.
  const unsigned long before = moxuTesting::allocationCount();
  moxuTesting::failNthAllocation(1);
  long code = 0;
  EXPECT_EQ(source.clone(code), nullptr);
  moxuTesting::resetAllocationFaults();
  EXPECT_GT(moxuTesting::allocationCount(), before);
  EXPECT_EQ(code, kStatusMemoryNotAvailable);
  // The identifiers and the name, from the heap.
  failEachHeapAllocation(
      [&](tStatus2& s) {
        nLUMO100::iCloneable* clone = source.clone(s.getCodeReference());
        if (clone != nullptr) deleteThroughBroker(clone->___ORBGetTObject(), s.getCodeReference());
        if (s.getCode() >= 0) return;
        EXPECT_EQ(clone, nullptr);
      },
      [](tStatus2&) {});
}

std::vector<nLUMO100::u32> sixteen() { return std::vector<nLUMO100::u32>(16, 1234567); }
template <class T>
std::vector<T> sixteenOf(const T& value) {
  return std::vector<T>(16, value);
}

TEST_F(tValueTest, AReportTextThatCannotGrowEndsTheReportAtTheLineOfItsAppend) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  tStatus2 status;
  tSSTimeAbsolute time;
  const tIntrinsicTypeReportable<nLUMO100::u32> numbers(sixteen(), status);
  const tIntrinsicTypeReportable<nLUMO100::i64> wideNumbers(sixteenOf<nLUMO100::i64>(-5), status);
  const tBoundedRangeReportable<nLUMO100::i32> range(1, 2, status);
  const tBoundedRangeReportable<nLUMO100::i64> wideRange(1, 2, status);
  // Upper bounds whose text does not fit the room the earlier appends left, so that the append
  // of the upper bound has to grow the text too.
  const tBoundedRangeReportable<nLUMO100::u64> longUpperRange(1, 18446744073709551615ull, status);
  const tBoundedRangeReportable<nLUMO100::i64> longUpperWideRange(1, -1234567890, status);
  const tPropertyIDReportable properties(sixteenOf(7L), status);
  const tEnumPropertyReportable values(3, sixteenOf(7L), status);
  const tPropertyIDReportable noProperties;
  const tStringProxyReportable numbered(sixteenOf(7L), "", status);
  const tStringProxyReportable converted(sixteenOf(7L), tTableConverter::kName, status);
  const tStringProxyReportable noneConverted(std::vector<long>{}, tTableConverter::kName, status);
  const tGUIDReportable guids(sixteenOf(nLUMO100::tGUID(1, 2, 3, 4)), status);
  const tGUIDReportable noGUIDs;
  const tSSTimeAbsoluteReportable times(sixteenOf(time), status);
  const tSSTimeAbsoluteReportable noTimes;
  ASSERT_EQ(status.getCode(), 0);

  struct tCase {
    const char* file;
    const iVariantReportable& reportable;
    std::set<unsigned long> lines;     // where the report text may fail to grow
    std::set<unsigned long> required;  // which of them a report of this size reaches
  };
  const tCase cases[] = {
      {"tIntrinsicTypeReportable", numbers, {127, 134, 139}, {127, 134, 139}},
      {"tIntrinsicTypeReportable", wideNumbers, {172, 193, 198}, {172, 193, 198}},
      {"tBoundedRangeReportable", range, {100, 106, 112, 118}, {100}},
      {"tBoundedRangeReportable", wideRange, {130, 150, 156, 169}, {130}},
      {"tBoundedRangeReportable", longUpperRange, {100, 106, 112, 118}, {100, 106, 118}},
      {"tBoundedRangeReportable", longUpperWideRange, {130, 150, 156, 169}, {130, 150, 169}},
      // Building a property's text is checked too: the translator lets bad_alloc through there.
      {"tPropertyIDReportable", properties, {106, 113, 119, 124}, {106, 113, 119, 124}},
      {"tEnumPropertyReportable", values, {115, 122, 128, 133}, {115, 122, 128, 133}},
      {"tPropertyIDReportable", noProperties, {137, 150}, {137, 150}},
      {"tStringProxyReportable", numbered, {115, 147, 152}, {115, 147, 152}},
      {"tStringProxyReportable", converted, {115, 128, 133}, {115, 128, 133}},
      {"tStringProxyReportable", noneConverted, {115, 170}, {115, 170}},
      {"tGUIDReportable", guids, {99, 106, 111}, {99, 106, 111}},
      {"tGUIDReportable", noGUIDs, {99, 128}, {99, 128}},
      {"tSSTimeAbsoluteReportable", times, {121, 128, 133}, {121, 128, 133}},
      {"tSSTimeAbsoluteReportable", noTimes, {121, 151}, {121, 151}},
  };
  tValueTranslator translator;
  translator.offersEmptyContainers = translator.offersTime = true;
  translator.throwingKinds = {"property", "enum"};
  translator.recordLookups = false;
  // A long separator, so that separators as well as values make the text grow.
  translator.separator = std::string(40, '|');
  for (const tCase& c : cases) {
    long code = 0;
    SCOPED_TRACE(c.reportable.getClass(code).getName(code));
    std::wstring full = L"report";
    tStatus2 fullStatus;
    c.reportable.generateReport(translator, full, fullStatus);
    ASSERT_EQ(fullStatus.getCode(), 0);

    std::wstring text;
    const std::set<std::string> locations = failEachHeapAllocation(
        [&](tStatus2& s) {
          c.reportable.generateReport(translator, text, s);
          // The text keeps what it held and never grows past the whole report.
          EXPECT_EQ(text.compare(0, 6, L"report"), 0);
          EXPECT_LE(text.size(), full.size());
        },
        [](tStatus2&) {},
        [&] {
          // A text without room to spare, so that the first append already grows it.
          text = L"report";
          text.shrink_to_fit();
        });
    std::set<unsigned long> lines;
    for (const std::string& location : locations) {
      const std::string prefix = std::string("source/status/") + c.file + ":";
      if (location.compare(0, prefix.size(), prefix) == 0) {
        lines.insert(std::stoul(location.substr(prefix.size())));
      } else {
        EXPECT_NE(location.compare(0, 7, "source/"), 0) << location;  // the translator's or converter's own
      }
    }
    for (unsigned long line : lines) EXPECT_EQ(c.lines.count(line), 1u) << line;
    for (unsigned long line : c.required) EXPECT_EQ(lines.count(line), 1u) << line;
  }
}

TEST_F(tValueTest, APropertyPrefixThatCannotBeAppendedEndsTheReportAfterTheFirstEntry) {
  TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY();
  tStatus2 status;
  // Entry texts long enough to need memory of their own.
  const tPropertyIDReportable properties(std::vector<long>{1234567890, 7}, status);
  const tEnumPropertyReportable values(3, std::vector<long>{1234567890, 7}, status);
  struct tCase {
    const iVariantReportable& reportable;
    const char* prefixLocation;
    const wchar_t* firstEntry;
    const wchar_t* secondEntry;
  };
  const tCase cases[] = {
      {properties, "source/status/tPropertyIDReportable:113", L"prop:1234567890", L"prop:7"},
      {values, "source/status/tEnumPropertyReportable:122", L"enum:3=1234567890", L"enum:3=7"},
  };
  tValueTranslator translator;
  translator.recordLookups = false;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.prefixLocation);
    std::wstring text;
    bool prefixFailed = false;
    failEachHeapAllocation(
        [&](tStatus2& s) {
          c.reportable.generateReport(translator, text, s);
          if (locationOf(s) != c.prefixLocation) return;
          // The first entry's text was built before the prefix failed, and still follows it.
          prefixFailed = true;
          const std::string shown(text.begin(), text.end());
          EXPECT_NE(text.find(c.firstEntry), std::wstring::npos) << shown;
          EXPECT_EQ(text.find(c.secondEntry), std::wstring::npos) << shown;
        },
        [](tStatus2&) {},
        [&] {
          text = L"report";
          text.shrink_to_fit();
        });
    EXPECT_TRUE(prefixFailed);
  }
}

TEST_F(tValueTest, AConverterThatCannotBeMadeStopsTheReport) {
  tStatus2 status;
  const tStringProxyReportable proxy(std::vector<long>{3}, tTableConverter::kName, status);
  tValueTranslator translator;
  tTableConverter::made = tTableConverter::deleted = 0;
  moxuTesting::failNthAllocation(1);
  EXPECT_EQ(reportOf(proxy, translator, status), L"P T ");
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(status.getCode(), kStatusMemoryNotAvailable);
  EXPECT_EQ(tTableConverter::made, 0u);
}

}  // namespace
}  // namespace reportableTest
