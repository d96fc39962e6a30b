// The sample translator (tovalu::translator): the texts a tool sees, and its extensions found the
// way value reportables look for them.
#include <gtest/gtest.h>

#include <string>

#include "tSampleTranslator.h"
#include "tSampleValueReportable.h"

namespace {

using namespace nTOVAL100;
using tovaluExample::tSampleTranslator;

// Checks the texts of the sample translator one by one and then through a whole description.
// Optional translations are reached in two steps: getExtension is asked with a class, and the
// object it returns is cast by class ID to the interface. The second test lets a description call
// the translator itself and compares the finished text.
TEST(SampleTranslator, TextsAndExtensions) {
  const tSampleTranslator translator;
  tStatus2 status;
  // Four 32-bit words become groups of 8-4-4-4-12 digits: the second splits into 89AB and CDEF,
  // and the third gives 0011 and the start of the last group, 2233.
  EXPECT_EQ(translator.translateGUID(nLUMO100::tGUID(0x01234567u, 0x89ABCDEFu, 0x00112233u, 0x44556677u), status),
            L"01234567-89AB-CDEF-0011-223344556677");
  EXPECT_EQ(translator.translateUsageType(tStatus2Description::kNewlineUsageType, status), L"\n");
  // A usage type without a text of its own still yields readable output with its number.
  EXPECT_EQ(translator.translateUsageType(999, status), L"Usage type 999");
  EXPECT_EQ(translator.translateEnumValue(tSampleTranslator::kCoupling, tSampleTranslator::kCouplingDC, status), L"DC");

  const struct {
    nLUMO100::tClass extension;
    nLUMO100::tClassID id;
  } extensions[] = {
      {iReportableTranslatorForEmptyContainers::staticGetClass(), &iReportableTranslatorForEmptyContainers::___classID},
      {iReportableTranslatorForI64::staticGetClass(), &iReportableTranslatorForI64::___classID},
      {iReportableTranslatorTimeAbsolute::staticGetClass(), &iReportableTranslatorTimeAbsolute::___classID},
  };
  for (const auto& e : extensions) {
    nLUMO100::tObject* object = translator.getExtension(e.extension, status);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->___CPPKRLDynamicCast(e.id), nullptr);
  }
  // A class that is no extension gives null, so callers must test the result before casting it.
  EXPECT_EQ(translator.getExtension(iVariantReportable::staticGetClass(), status), nullptr);
  // The cast by ID returns an untyped pointer, which may be converted only to the interface whose
  // ID was asked for. The loop above has already asserted that the extension exists.
  const auto* i64 = static_cast<const iReportableTranslatorForI64*>(
      translator.getExtension(iReportableTranslatorForI64::staticGetClass(), status)
          ->___CPPKRLDynamicCast(&iReportableTranslatorForI64::___classID));
  // The value does not fit into 32 bits, so a narrowed conversion would show.
  EXPECT_EQ(i64->translateI64(-5000000000LL, status), L"-5000000000");
  const auto* time = static_cast<const iReportableTranslatorTimeAbsolute*>(
      translator.getExtension(iReportableTranslatorTimeAbsolute::staticGetClass(), status)
          ->___CPPKRLDynamicCast(&iReportableTranslatorTimeAbsolute::___classID));
  tSSTimeAbsolute quarter;
  quarter.seconds = 12;
  // The fraction counts in units of 2^-64 seconds: 0x4000000000000000 is 2^62, a quarter, hence
  // 12.25.
  quarter.fraction = 0x4000000000000000ull;
  EXPECT_EQ(time->translateTimeAbsolute(quarter, status), L"12.250000 s");
}

TEST(SampleTranslator, RendersADescription) {
  tStatus2 status;
  tStatus2Description description;
  description.addHeader(tSampleTranslator::kMeasurementFailed, status);
  description.addReportItem(tSampleTranslator::kMeasuredValue, tovaluExample::tSampleValueReportable(5.25), status);
  description.addNewline(status);
  std::wstring text;
  description.generateReport(tSampleTranslator(), text, status);
  // The final line break is the text of the newline usage type, checked on its own in the test
  // above.
  EXPECT_EQ(text, L"Measurement failed: Measured value = 5.25 \n");
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
