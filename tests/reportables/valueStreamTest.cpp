// Streams of the value reportables: every class as a broker object into a fresh instance, the
// byte layouts, and streams that lie about their counts or end early.
#include <memory>

#include "platform/iExternalizable.h"
#include "status/brokerObjects.h"
#include "status/tBoundedRangeReportable.h"
#include "status/tEnumPropertyReportable.h"
#include "status/tGUIDReportable.h"
#include "status/tIntrinsicTypeReportable.h"
#include "status/tPropertyIDReportable.h"
#include "status/tSSTimeAbsoluteReportable.h"
#include "status/tStringProxyReportable.h"
#include "tHeapReplacement.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;
using nLUMO100::f64;
using nLUMO100::i32;
using nLUMO100::i64;
using nLUMO100::u32;
using nLUMO100::u64;

TEST_F(tValueTest, EveryClassTravelsAsABrokerObjectIntoAFreshInstance) {
  tStatus2 status;
  tSSTimeAbsolute time;
  time.seconds = -5;
  time.fraction = 0x123456789ABCDEFull;
  std::vector<std::unique_ptr<iVariantReportable>> originals;
  originals.emplace_back(new tIntrinsicTypeReportable<i32>(std::vector<i32>{-1, 2}, status));
  originals.emplace_back(new tIntrinsicTypeReportable<u32>(std::vector<u32>{1, 4000000000u}, status));
  originals.emplace_back(new tIntrinsicTypeReportable<i64>(std::vector<i64>{-5000000000LL}, status));
  originals.emplace_back(new tIntrinsicTypeReportable<u64>(std::vector<u64>{}, status));
  originals.emplace_back(new tIntrinsicTypeReportable<f64>(std::vector<f64>{0.1, -0.0}, status));
  originals.emplace_back(new tIntrinsicTypeReportable<std::wstring>(std::vector<std::wstring>{L"x", L""}, status));
  originals.emplace_back(new tBoundedRangeReportable<i32>(-3, 3, status));
  originals.emplace_back(new tBoundedRangeReportable<u32>(3, 4, status));
  originals.emplace_back(new tBoundedRangeReportable<i64>(-5000000000LL, 5000000000LL, status));
  originals.emplace_back(new tBoundedRangeReportable<u64>(0, ~0ull, status));
  originals.emplace_back(new tBoundedRangeReportable<f64>(-1.5, 1e-300, status));
  originals.emplace_back(new tPropertyIDReportable(std::vector<long>{7, 9}, status));
  originals.emplace_back(new tEnumPropertyReportable(7, std::vector<long>{1, 2, 3}, status));
  originals.emplace_back(new tStringProxyReportable(std::vector<long>{11}, "some::Converter", status));
  originals.emplace_back(new tGUIDReportable(nLUMO100::tGUID(1, 2, 3, 0xFFFFFFFF), status));
  originals.emplace_back(new tSSTimeAbsoluteReportable(std::vector<tSSTimeAbsolute>{time, time}, status));
  ASSERT_EQ(status.getCode(), 0);

  for (const auto& original : originals) {
    long code = 0;
    const std::string name = original->getClass(code).getName(code);
    SCOPED_TRACE(name);
    nLUMO100::tMemoryObjectWriter writer;
    writer.writeObject(*original, code);
    nLUMO100::tMemoryObjectReader reader(writer.getData(), writer.getSize());
    nLUMO100::iExternalizable* object = reader.readObject(code);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reader.getRemaining(), 0u);
    const auto* read =
        static_cast<const iVariantReportable*>(object->___CPPKRLDynamicCast(&iVariantReportable::___classID));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getClass(code).getName(code), name);
    EXPECT_EQ(original->isEquivalent(*read, status), 1u);
    deleteThroughBroker(object->___ORBGetTObject(), code);
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tValueTest, ByteLayoutsOfTheNumbersAndIdentifiers) {
  tStatus2 status;
  tBytes counted = {2, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0};  // u32 count, then -7 and 9 as i32
  const tPropertyIDReportable properties(std::vector<long>{-7, 9}, status);
  const tIntrinsicTypeReportable<i32> numbers(std::vector<i32>{-7, 9}, status);
  EXPECT_EQ(bytesOf(properties), counted);
  EXPECT_EQ(bytesOf(numbers), counted);
  EXPECT_EQ(properties.isEquivalent(numbers, status), 0u);
  EXPECT_EQ(numbers.isEquivalent(properties, status), 0u);

  tBytes enumLayout = {5, 0, 0, 0};  // the identifier goes first
  enumLayout.insert(enumLayout.end(), counted.begin(), counted.end());
  EXPECT_EQ(bytesOf(tEnumPropertyReportable(5, std::vector<long>{-7, 9}, status)), enumLayout);

  const tBytes range = {0xF9, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0};  // no count: lower, then upper
  EXPECT_EQ(bytesOf(tBoundedRangeReportable<i32>(-7, 9, status)), range);

  tBytes strings = {1, 0, 0, 0, 2, 0, 0, 0};  // one string of two code units, each a u32
  putU32(strings, L'h');
  putU32(strings, L'i');
  EXPECT_EQ(bytesOf(tIntrinsicTypeReportable<std::wstring>(std::wstring(L"hi"), status)), strings);
}

// The list classes, each with two values written: streams that claim more values than they hold.
template <class R>
void expectBoundedRead(R& reportable, const tBytes& stream, std::size_t kept) {
  long code = 0;
  failingHeap::takeLargestRequest();
  readInto(reportable, stream, code);
  EXPECT_EQ(code, kStatusStreamLimit);
  // The list holds what the stream held, and nothing was asked for beyond its size.
  tStatus2 unused;
  EXPECT_EQ(reportable.getValues(unused).size(), kept);
  const unsigned long largest = failingHeap::takeLargestRequest();
  if (tovaluTest::kHeapReplacementReachesTheLibrary) {
    EXPECT_LE(largest, 2 * stream.size() * sizeof(long));
  }
}

// A writer that records every call it is given, with the status it came with, and answers the
// first with an error, as a writer that has run out of room would.
struct tRefusingWriter : nLUMO100::tMemoryObjectWriter {
  void writeString(const std::string&, long& status) override { note("string", status); }
  void writeI32(i32, long& status) override { note("i32", status); }
  void writeU32(u32, long& status) override { note("u32", status); }
  void note(const char* call, long& status) {
    calls.push_back(std::string(call) + "@" + std::to_string(status));
    if (calls.size() == 1) status = -7;
  }
  std::vector<std::string> calls;
};

TEST_F(tValueTest, AWriteThatSetsAnErrorDoesNotStopTheFieldsAfterIt) {
  // Each field's write is given the status, and the error the first one sets stops none of the
  // writes after it; only a negative status on entry writes nothing.
  tStatus2 status;
  const tEnumPropertyReportable values(3, std::vector<long>{1, 2}, status);
  const tStringProxyReportable proxy(std::vector<long>{4}, "converter", status);
  const tPropertyIDReportable identifiers(std::vector<long>{5}, status);
  const struct {
    const char* what;
    const nLUMO100::iExternalizable& reportable;
    std::vector<std::string> calls;
  } cases[] = {
      {"enum property", values, {"i32@0", "u32@-7", "i32@-7", "i32@-7"}},
      {"string proxy", proxy, {"string@0", "u32@-7", "i32@-7"}},
      {"property identifiers", identifiers, {"u32@0", "i32@-7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRefusingWriter writer;
    long code = 0;
    c.reportable.writeExternal(writer, code);
    EXPECT_EQ(writer.calls, c.calls);
    EXPECT_EQ(code, -7);
    tRefusingWriter untouched;
    long failed = -1;
    c.reportable.writeExternal(untouched, failed);
    EXPECT_TRUE(untouched.calls.empty());
  }
}

TEST_F(tValueTest, LyingCountsAndTruncatedListsReadOnlyWhatTheStreamHolds) {
  tStatus2 status;
  const tBytes numbers = bytesOf(tIntrinsicTypeReportable<u64>(std::vector<u64>{1, 2}, status));
  tBytes lying = numbers;
  lying[0] = lying[1] = lying[2] = lying[3] = 0xFF;  // a count of 4294967295

  tIntrinsicTypeReportable<u64> list;
  expectBoundedRead(list, lying, 2);
  EXPECT_EQ(list.getValues(status), (std::vector<u64>{1, 2}));
  // Cut inside the second value: the first is kept, the torn one is not made up.
  expectBoundedRead(list, tBytes(numbers.begin(), numbers.end() - 3), 1);

  // A wide string that claims more code units than the stream holds ends the list before it.
  tBytes strings = {2, 0, 0, 0};
  putU32(strings, 1);
  putU32(strings, L'a');
  putU32(strings, 1000000);
  putU32(strings, L'b');
  tIntrinsicTypeReportable<std::wstring> text;
  expectBoundedRead(text, strings, 1);
  EXPECT_EQ(text.getValues(status), std::vector<std::wstring>{L"a"});

  // The same rule for the other lists.
  tBytes ids = {0xFF, 0xFF, 0xFF, 0xFF};
  putU32(ids, 7);
  tPropertyIDReportable properties;
  long code = 0;
  readInto(properties, ids, code);
  EXPECT_EQ(code, kStatusStreamLimit);
  EXPECT_EQ(properties.getData(status), std::vector<long>{7});
  tGUIDReportable guids;
  code = 0;
  readInto(guids, tBytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, code);
  EXPECT_EQ(code, kStatusStreamLimit);
  EXPECT_TRUE(guids.getGUIDs(status).empty());
}

TEST_F(tValueTest, AWarningHeldOnEntryDoesNotHideTheEndOfTheStream) {
  // The reader marks the end with a warning, which a warning the caller already holds would hide:
  // a stream that ends before the count must still leave each list as it was.
  tStatus2 status;
  tIntrinsicTypeReportable<u32> numbers(std::vector<u32>{1, 2}, status);
  tIntrinsicTypeReportable<u32> cutNumbers(std::vector<u32>{1, 2}, status);
  tGUIDReportable guids(nLUMO100::tGUID(1, 2, 3, 4), status);
  tEnumPropertyReportable values(5, std::vector<long>{7}, status);
  tStringProxyReportable proxy(std::vector<long>{9}, "", status);
  tBytes identifierOnly;
  putU32(identifierOnly, 5);
  const tBytes emptyName = {0, 0, 0, 0};
  struct tCase {
    const char* what;
    iVariantReportable& reportable;
    tBytes stream;
  };
  const tCase cases[] = {
      {"u32 list", numbers, {}},
      {"u32 list, count cut short", cutNumbers, {2, 0}},
      {"GUIDs", guids, {}},
      {"enum values after the identifier", values, identifierOnly},
      {"string identifiers after the name", proxy, emptyName},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tBytes before = bytesOf(c.reportable);
    long code = 5;
    readInto(c.reportable, c.stream, code);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(bytesOf(c.reportable), before);
  }
}

}  // namespace
}  // namespace reportableTest
