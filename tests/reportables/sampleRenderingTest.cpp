// The examples' translator and message table with the library's value reportables: what a tool
// shows for a description holding one of each, before and after a trip through a stream.
#include <gtest/gtest.h>

#include "tMemoryObjectReader.h"
#include "tMemoryObjectWriter.h"
#include "tSampleMessageTable.h"
#include "tSampleTranslator.h"
#include "tovalu.h"

namespace {

using namespace nTOVAL100;
using tovaluExample::tSampleMessageTable;
using tovaluExample::tSampleTranslator;

// One status is passed to the constructors and to addReportItem, so the single assertion before
// rendering covers the whole set-up.
TEST(SampleRendering, EveryValueReportableInEnglishAlsoAfterAStream) {
  tStatus2 status;
  tStatus2Description description(status);
  // The values passed in are temporaries that die at the end of their add statement, so the later
  // report depends on what the description kept for itself.
  const auto add = [&](long usageType, const iVariantReportable& value) {
    description.addReportItem(usageType, value, status);
  };
  add(tSampleTranslator::kChannel, tIntrinsicTypeReportable<nLUMO100::i32>(std::vector<nLUMO100::i32>{3, -1}, status));
  // 5000000000 does not fit in 32 bits, so a value cut short on the way would show up in the text.
  add(tSampleTranslator::kFileOffset, tIntrinsicTypeReportable<nLUMO100::i64>(5000000000LL, status));
  add(tSampleTranslator::kDevice, tIntrinsicTypeReportable<std::wstring>(std::wstring(L"DAQ-7"), status));
  // Default construction leaves the list without values, which the expected text shows as
  // "(none)".
  add(tSampleTranslator::kSamples, tIntrinsicTypeReportable<nLUMO100::u64>());
  add(tSampleTranslator::kAllowedRange, tBoundedRangeReportable<nLUMO100::u32>(1, 8, status));
  add(tSampleTranslator::kProperties, tPropertyIDReportable(tSampleTranslator::kCoupling, status));
  add(tSampleTranslator::kSetting,
      tEnumPropertyReportable(tSampleTranslator::kCoupling, tSampleTranslator::kCouplingAC, status));
  add(tSampleTranslator::kMessage,
      tStringProxyReportable(tSampleMessageTable::kCableUnplugged, tSampleMessageTable::kName, status));
  // The second and third words are each split into two groups of four hex digits: 0x20003 becomes
  // 0002-0003, and 0x40005 becomes 0004 and the 0005 that starts the last group.
  add(tSampleTranslator::kInterface, tGUIDReportable(nLUMO100::tGUID(1, 0x20003, 0x40005, 6), status));
  tSSTimeAbsolute time;
  time.seconds = 2;
  add(tSampleTranslator::kStartedAt, tSSTimeAbsoluteReportable(time, status));
  ASSERT_EQ(status.getCode(), 0);

  // Items appear in the order of the add calls.
  const std::wstring expected =
      L"Channel = 3, -1 File offset = 5000000000 Device = \"DAQ-7\" Samples = (none) Allowed range = 1 to 8 "
      L"Properties = coupling Setting = AC Message = sensor cable unplugged "
      L"Interface = 00000001-0002-0003-0004-000500000006 Started at = 2.000000 s";
  std::wstring text;
  description.generateReport(tSampleTranslator(), text, status);
  EXPECT_EQ(text, expected);

  // The same code goes through writing and reading, so one assertion checks both.
  nLUMO100::tMemoryObjectWriter writer;
  long code = 0;
  description.writeExternal(writer, code);
  nLUMO100::tMemoryObjectReader reader(writer.getData(), writer.getSize());
  tStatus2Description copy(status);
  copy.readExternal(reader, code);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(copy == description);
  // A separate string keeps the first rendering from satisfying this comparison.
  std::wstring copyText;
  copy.generateReport(tSampleTranslator(), copyText, status);
  EXPECT_EQ(copyText, expected);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
