// Memory running out at each allocation of the value reportables in turn: the failing step
// reports -50352 (with its location where it has a status to set it in), what was stored stays,
// and nothing leaks.
#include <functional>
#include <set>

#include "status/brokerObjects.h"
#include "status/tEnumPropertyReportable.h"
#include "status/tGUIDReportable.h"
#include "status/tIntrinsicTypeReportable.h"
#include "status/tPropertyIDReportable.h"
#include "status/tSSTimeAbsoluteReportable.h"
#include "status/tStringProxyReportable.h"
#include "tTableConverter.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;

// Runs step with the kth allocation through operator new failing, for k = 1, 2, ... until a run
// makes fewer than k allocations. check(status) looks at each failed run; the locations that
// reported -50352 are returned.
std::set<std::string> failEachHeapAllocation(const std::function<void(tStatus2&)>& step,
                                             const std::function<void(tStatus2&)>& check) {
  std::set<std::string> locations;
  for (unsigned long k = 1;; ++k) {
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
  struct tCase {
    const char* what;
    std::function<void(tStatus2&)> make;
    std::set<std::string> locations;
  };
  const std::string tStringProxy = "source/status/tStringProxyReportable:";
  const tCase cases[] = {
      {"one string", [](tStatus2& s) { tIntrinsicTypeReportable<std::wstring>(kLong, s); },
       {"source/status/tIntrinsicTypeReportable:44"}},
      {"string list",
       [](tStatus2& s) { tIntrinsicTypeReportable<std::wstring>(kLongs, s); },
       {"source/status/tIntrinsicTypeReportable:52"}},
      {"property", [](tStatus2& s) { tPropertyIDReportable(5, s); }, {"source/status/tPropertyIDReportable:52"}},
      {"properties", [](tStatus2& s) { tPropertyIDReportable(kIDs, s); }, {"source/status/tPropertyIDReportable:61"}},
      {"enum value", [](tStatus2& s) { tEnumPropertyReportable(1, 5, s); },
       {"source/status/tEnumPropertyReportable:57"}},
      {"enum values", [](tStatus2& s) { tEnumPropertyReportable(1, kIDs, s); },
       {"source/status/tEnumPropertyReportable:69"}},
      {"guid", [](tStatus2& s) { tGUIDReportable(kGUIDs[0], s); }, {"source/status/tGUIDReportable:50"}},
      {"guids", [](tStatus2& s) { tGUIDReportable(kGUIDs, s); },
       {"source/status/tGUIDReportable:60"}},
      {"time", [](tStatus2& s) { tSSTimeAbsoluteReportable(kTimes[0], s); },
       {"source/status/tSSTimeAbsoluteReportable:58"}},
      {"times", [](tStatus2& s) { tSSTimeAbsoluteReportable(kTimes, s); },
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

TEST_F(tValueTest, AReportTextThatCannotGrowEndsTheReportAtTheLineOfItsAppend) {
  tStatus2 status;
  const tIntrinsicTypeReportable<nLUMO100::u32> reportable(std::vector<nLUMO100::u32>(16, 1234567), status);
  tValueTranslator translator;
  std::wstring full;
  reportable.generateReport(translator, full, status);
  const std::set<std::string> locations = failEachHeapAllocation(
      [&](tStatus2& s) {
        std::wstring text;
        reportable.generateReport(translator, text, s);
        EXPECT_EQ(full.compare(0, text.size(), text), 0);  // what was built so far stays
      },
      [](tStatus2&) {});
  for (const char* line : {"source/status/tIntrinsicTypeReportable:134", "source/status/tIntrinsicTypeReportable:139"}) {
    EXPECT_EQ(locations.count(line), 1u) << line;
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
