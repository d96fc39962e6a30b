// Descriptions when memory runs out: every allocation of an operation fails in turn, once from the
// platform allocator (objects) and once from the global heap (the item array and the strings).
// Each run ends with -50352 or success, keeps what was stored before, and leaks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "descriptionFixture.h"
#include "failingHeap.h"
#include "status/tStatus2DescriptionImplementation.h"
#include "tRecordingTranslator.h"

namespace {

using namespace nTOVAL100;
using namespace statusTest;

struct tFaults {
  const char* name;
  std::function<void(unsigned long)> failNth;  // 0 ends the fault
  std::function<unsigned long()> count;
};

const tFaults kFaultKinds[] = {
    {"platform allocator", [](unsigned long n) { moxuTesting::failNthAllocation(n); },
     [] { return moxuTesting::allocationCount(); }},
    {"global heap", [](unsigned long n) { failNthHeapAllocation(n); }, [] { return heapAllocationCount(); }},
};

// The location of a status as "file:line", or "" without one.
std::string locationOf(const tStatus2& status) {
  const tStatus2Implementation* implementation = status.getImplementation();
  if (implementation == nullptr) return "";
  return std::string(implementation->getFileName()) + ":" + std::to_string(implementation->getLineNumber());
}

// One operation under test: it gets the faults to arm around the call it checks, and reports the
// locations of the -50352 it saw.
using tScenario = std::function<void(const std::function<void()>& arm, const std::function<void()>& disarm,
                                     std::set<std::string>& seen)>;

// Runs scenario with the kth allocation failing, k = 1, 2, ... until a run reaches no kth allocation.
void forEveryAllocation(const tFaults& faults, const tScenario& scenario, std::set<std::string>& seen) {
  for (unsigned long k = 1;; ++k) {
    SCOPED_TRACE(std::string(faults.name) + ", allocation " + std::to_string(k));
    const long live = moxuTesting::liveBlockCount();
    unsigned long before = 0;
    unsigned long made = 0;
    scenario(
        [&] {
          before = faults.count();
          faults.failNth(k);
        },
        [&] {
          made = faults.count() - before;
          faults.failNth(0);
        },
        seen);
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
    if (made < k) break;
    ASSERT_LT(k, 1000u);
  }
}

void expectFailureOrSuccess(const tStatus2& status, std::set<std::string>& seen) {
  EXPECT_TRUE(status.getCode() == 0 || status.getCode() == kStatusMemoryNotAvailable) << status.getCode();
  if (status.getCode() != 0) seen.insert(locationOf(status));
}

const std::vector<long> kStandard = {7, 5, 223};
// Four items: the array is full, so one more makes it grow.
const std::vector<long> kFull = {7, 5, 223, 8};

void fillFull(tStatus2Description& description, tStatus2& status) {
  fillStandard(description, status);
  description.addReportItem(8, tNumberReportable(8), status);
}

const std::pair<const char*, tScenario> kScenarios[] = {
    {"append",
     [](auto arm, auto disarm, std::set<std::string>& seen) {
       tStatus2 status;
       tStatus2Description description;
       fillFull(description, status);
       arm();
       description.addReportItem(9, tNumberReportable(7), status);
       disarm();
       expectFailureOrSuccess(status, seen);
       std::vector<long> expected = kFull;
       expected.push_back(9);
       const std::vector<long> types = usageTypes(description);
       // The items stored before are all there; the new one too unless the array could not grow.
       EXPECT_TRUE(types == expected || (status.getCode() != 0 && types == kFull));
       tStatus2 probe;
       EXPECT_NE(description.getReportablePtrAtIndex(1, probe), nullptr);
       if (locationOf(status) == std::string(kImplementationFile) + ":85") {
         // The array remembers its failure: later changes report it too.
         tStatus2 later;
         description.removeReportItemAtIndex(0, later);
         expectLocation(later, kStatusMemoryNotAvailable, kImplementationFile, 274);
         tStatus2 replaced;
         description.replaceReportItemAtIndex(0, 1, tNumberReportable(1), replaced);
         expectLocation(replaced, kStatusMemoryNotAvailable, kImplementationFile, 297);
       }
     }},
    {"insert",
     [](auto arm, auto disarm, std::set<std::string>& seen) {
       tStatus2 status;
       tStatus2Description description;
       fillFull(description, status);
       arm();
       description.insertReportItemAtIndex(1, 9, tNumberReportable(7), status);
       disarm();
       expectFailureOrSuccess(status, seen);
       const std::vector<long> types = usageTypes(description);
       EXPECT_TRUE(types == (std::vector<long>{7, 9, 5, 223, 8}) || (status.getCode() != 0 && types == kFull));
     }},
    {"construct",
     [](auto arm, auto disarm, std::set<std::string>& seen) {
       tStatus2 status;
       arm();
       tStatus2Description description(status);
       disarm();
       expectFailureOrSuccess(status, seen);
       EXPECT_EQ(description.getImplementation() == nullptr, status.getCode() != 0);
     }},
    {"clone",
     [](auto arm, auto disarm, std::set<std::string>&) {
       tStatus2 status;
       tStatus2Description description;
       fillStandard(description, status);
       long code = 0;
       arm();
       nLUMO100::iCloneable* copy = description.clone(code);
       disarm();
       EXPECT_EQ(copy == nullptr, code == kStatusMemoryNotAvailable) << code;
       if (copy != nullptr) {
         EXPECT_TRUE(*static_cast<const tStatus2Description*>(
                         copy->___CPPKRLDynamicCast(&tStatus2Description::___classID)) == description);
         deleteThroughBroker(copy, code);
       }
     }},
    {"attach",
     [](auto arm, auto disarm, std::set<std::string>&) {
       tStatus2 status;
       tStatus2Description description;
       fillStandard(description, status);
       tStatus2 failure;
       failure.setCode(-12, "driver", "driver/open", 40);
       arm();
       const std::uint32_t attached = failure.setDescription(description);
       disarm();
       EXPECT_EQ(failure.getCode(), -12);
       if (attached == 1) {
         EXPECT_TRUE(*static_cast<const tStatus2Description*>(failure.getImplementation()->getDescription()) ==
                     description);
       }
     }},
    {"read",
     [](auto arm, auto disarm, std::set<std::string>&) {
       tStatus2 status;
       tStatus2Description description;
       fillStandard(description, status);
       const Bytes bytes = streamOf(description);
       tStatus2Description target;
       arm();
       const long code = readInto(target, bytes);
       disarm();
       EXPECT_TRUE(code == 0 || code == kStatusMemoryNotAvailable) << code;
       // An object the reader could not make counts as one it skipped: its item stays, without
       // reportable.
       if (code == 0) {
         EXPECT_EQ(usageTypes(target), kStandard);
       }
     }},
    {"render",
     [](auto arm, auto disarm, std::set<std::string>& seen) {
       tStatus2 status;
       tStatus2Description description;
       fillStandard(description, status);
       tRecordingTranslator translator;
       translator.calls.reserve(64);
       std::wstring text;
       arm();
       description.generateReport(translator, text, status);
       disarm();
       expectFailureOrSuccess(status, seen);
       if (status.getCode() == 0) {
         EXPECT_EQ(text, L"[<usage(7)>]<itemSep>[<usage(5)><prefix>]<i32(42)><itemSep><usage(223)>");
       }
     }},
    {"class name",
     [](auto arm, auto disarm, std::set<std::string>& seen) {
       tStatus2 status;
       tStatus2Description description;
       fillStandard(description, status);
       std::string name;
       arm();
       description.getReportableClassNameAtIndex(2, name, status);
       disarm();
       expectFailureOrSuccess(status, seen);
       if (status.getCode() == 0) {
         EXPECT_EQ(name, "nTOVAL100::tWhiteSpaceReportable");
       }
     }},
    {"find by name",
     [](auto arm, auto disarm, std::set<std::string>& seen) {
       tStatus2 status;
       tStatus2Description description;
       fillStandard(description, status);
       const std::string wanted = "nTOVAL100::tWhiteSpaceReportable";
       unsigned long index = 0;
       arm();
       const std::uint32_t found = description.findMatchingReportable(wanted, index, status, 0);
       disarm();
       expectFailureOrSuccess(status, seen);
       EXPECT_EQ(found, status.getCode() == 0 ? 1u : 0u);
     }},
};

TEST(DescriptionMemory, EveryAllocationFailsInTurn) {
  for (const tFaults& faults : kFaultKinds) {
    if (std::string(faults.name) == "global heap" && !kHeapReplacementReachesTheLibrary) continue;
    std::set<std::string> seen;
    for (const auto& scenario : kScenarios) {
      SCOPED_TRACE(scenario.first);
      forEveryAllocation(faults, scenario.second, seen);
    }
    if (std::string(faults.name) == "global heap") {
      // Each growth site of the array and of the strings was reached and reported where it is.
      const auto at = [](const char* file, int line) { return std::string(file) + ":" + std::to_string(line); };
      for (const std::string& location :
           {at(kImplementationFile, 85), at(kImplementationFile, 327), at(kImplementationFile, 163),
            at(kImplementationFile, 466), at(kItemFile, 203), at(kItemFile, 210)}) {
        EXPECT_EQ(seen.count(location), 1u) << location;
      }
    }
  }
  moxuTesting::resetAllocationFaults();
}

}  // namespace

namespace {

// A heading, eight values and a line break.
void fillTenItems(nTOVAL100::tStatus2Description& description, nTOVAL100::tStatus2& status) {
  description.addHeader(7, status);
  for (int i = 0; i < 8; ++i) description.addReportItem(5, statusTest::tNumberReportable(i), status);
  description.addNewline(status);
}

struct tAllocations {
  unsigned long platform;
  unsigned long heap;
};

template <typename tStep>
tAllocations allocationsOf(tStep&& step) {
  const unsigned long platform = moxuTesting::allocationCount();
  const unsigned long heap = statusTest::heapAllocationCount();
  step();
  return {moxuTesting::allocationCount() - platform, statusTest::heapAllocationCount() - heap};
}

// Per item an operation makes the item's clone of its reportable (one platform block, and one
// heap string: the broker's name of the clone's class, looked up to record it as found by name);
// beyond that only the array grows.
TEST(DescriptionMemory, AllocationsPerItemAreTheCloneAndTheArrayGrowth) {
  nTOVAL100::tStatus2 status;
  nTOVAL100::tStatus2Description description;
  const tAllocations adding = allocationsOf([&] { fillTenItems(description, status); });
  EXPECT_EQ(adding.platform, 10u);
  if (statusTest::kHeapReplacementReachesTheLibrary) {
    EXPECT_EQ(adding.heap, 10u + 5u);  // names, and the array at 1, 2, 4, 8 and 16 items
  }

  nLUMO100::iCloneable* copy = nullptr;
  long code = 0;
  const tAllocations cloning = allocationsOf([&] { copy = description.clone(code); });
  EXPECT_EQ(cloning.platform, 2u + 10u);  // the description and its implementation object
  // The items' reportables already record their class as found by name and their clones take it
  // over, so only the array is copied.
  if (statusTest::kHeapReplacementReachesTheLibrary) {
    EXPECT_EQ(cloning.heap, 1u);
  }
  nTOVAL100::deleteThroughBroker(copy, code);

  std::wstring text;
  text.reserve(4096);
  const statusTest::tRecordingTranslator translator;
  translator.calls.reserve(64);
  const tAllocations rendering = allocationsOf([&] { description.generateReport(translator, text, status); });
  EXPECT_EQ(rendering.platform, 0u);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace

namespace {

TEST(DescriptionMemory, AnArrayAssignedAgainRecoversItemsThatFailedToCopy) {
  const long live = moxuTesting::liveBlockCount();
  {
    nTOVAL100::tStatus2 status;
    nTOVAL100::tStatus2DescriptionImplementation source;
    const statusTest::tNumberReportable one(1);
    const statusTest::tNumberReportable two(2);
    source.appendReportItem(1, &one, status);
    source.appendReportItem(2, &two, status);
    nTOVAL100::tStatus2DescriptionImplementation copy;
    moxuTesting::failNthAllocation(1);  // the clone of the first item's reportable
    copy = source;
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(copy.getStatus().getCode(), nTOVAL100::kStatusMemoryNotAvailable);
    EXPECT_EQ(copy.getReportablePtrAtIndex(0, status), nullptr);
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(status.getCode(), 0);
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

}  // namespace

namespace {

using namespace nTOVAL100;
using namespace statusTest;

// A status with a description on its way through a stream while memory runs out at each
// allocation in turn: written, read back, the description read cloned and the clone rendered.
// Each run either ends with a copy that renders exactly as the original, or tells the caller
// through a negative status (-50352: nothing was really missing from the stream); nothing leaks.
TEST(DescriptionMemory, AStatusComesThroughAStreamWholeOrTheCallerLearnsWhy) {
  tStatus2 original;
  original.setCode(-12, "driver", "driver/open", 40);
  {
    tStatus2 status;
    tStatus2Description description;
    fillStandard(description, status);
    ASSERT_EQ(original.setDescription(description), 1u);
  }
  const auto* attached = static_cast<const tStatus2Description*>(
      original.getImplementation()->getDescription()->___CPPKRLDynamicCast(&tStatus2Description::___classID));
  ASSERT_NE(attached, nullptr);
  std::wstring expected;
  {
    tRecordingTranslator translator;
    tStatus2 status;
    attached->generateReport(translator, expected, status);
    ASSERT_EQ(status.getCode(), 0);
  }

  for (const tFaults& faults : kFaultKinds) {
    if (std::string(faults.name) == "global heap" && !kHeapReplacementReachesTheLibrary) continue;
    for (unsigned long k = 1;; ++k) {
      SCOPED_TRACE(std::string(faults.name) + ", allocation " + std::to_string(k));
      const long live = moxuTesting::liveBlockCount();
      tRecordingTranslator translator;
      long code = 0;
      long rendered = 0;
      std::wstring text;
      bool described = false;
      const unsigned long before = faults.count();
      faults.failNth(k);
      {
        nLUMO100::tMemoryObjectWriter writer;
        original.writeExternal(writer, code);
        nLUMO100::tMemoryObjectReader reader(writer.getData(), writer.getSize());
        tStatus2 received;
        received.readExternal(reader, code);
        const iStatus2Description* read =
            received.getImplementation() != nullptr ? received.getImplementation()->getDescription() : nullptr;
        described = read != nullptr;
        auto* copy = read != nullptr ? copyThroughInterface<tStatus2Description>(*read, code) : nullptr;
        if (copy != nullptr) {
          tStatus2 rendering;
          copy->generateReport(translator, text, rendering);
          rendered = rendering.getCode();
          deleteThroughBroker(copy);
        }
        if (code >= 0) {
          EXPECT_EQ(received.getCode(), -12);
        }
      }
      const unsigned long made = faults.count() - before;
      faults.failNth(0);
      if (code >= 0 && rendered >= 0) {
        EXPECT_TRUE(described);
        EXPECT_EQ(text, expected);
      } else {
        EXPECT_EQ(code < 0 ? code : rendered, kStatusMemoryNotAvailable);
      }
      EXPECT_EQ(moxuTesting::liveBlockCount(), live);
      if (made < k) break;
      ASSERT_LT(k, 1000u);
    }
  }
  moxuTesting::resetAllocationFaults();
}

}  // namespace
