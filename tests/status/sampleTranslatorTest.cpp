// The sample translator of the examples: the texts a tool sees, its extensions found the way value
// reportables look for them, and tovalu_read_status showing a status another process wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tChildProcess.h"
#include "tMemoryObjectWriter.h"
#include "tSampleTranslator.h"
#include "tSampleValueReportable.h"

namespace {

using namespace nTOVAL100;
using tovaluExample::tSampleTranslator;

TEST(SampleTranslator, TextsAndExtensions) {
  const tSampleTranslator translator;
  tStatus2 status;
  EXPECT_EQ(translator.translateGUID(nLUMO100::tGUID(0x01234567u, 0x89ABCDEFu, 0x00112233u, 0x44556677u), status),
            L"01234567-89AB-CDEF-0011-223344556677");
  EXPECT_EQ(translator.translateUsageType(tStatus2Description::kNewlineUsageType, status), L"\n");
  EXPECT_EQ(translator.translateUsageType(999, status), L"Usage type 999");
  EXPECT_EQ(translator.translateEnumValue(tSampleTranslator::kCoupling, tSampleTranslator::kCouplingDC, status),
            L"DC");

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
  EXPECT_EQ(translator.getExtension(iVariantReportable::staticGetClass(), status), nullptr);
  const auto* i64 = static_cast<const iReportableTranslatorForI64*>(
      translator.getExtension(iReportableTranslatorForI64::staticGetClass(), status)
          ->___CPPKRLDynamicCast(&iReportableTranslatorForI64::___classID));
  EXPECT_EQ(i64->translateI64(-5000000000LL, status), L"-5000000000");
  const auto* time = static_cast<const iReportableTranslatorTimeAbsolute*>(
      translator.getExtension(iReportableTranslatorTimeAbsolute::staticGetClass(), status)
          ->___CPPKRLDynamicCast(&iReportableTranslatorTimeAbsolute::___classID));
  tSSTimeAbsolute quarter;
  quarter.seconds = 12;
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
  EXPECT_EQ(text, L"Measurement failed: Measured value = 5.25 \n");
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace

namespace {

// Writes bytes to a file of its own and removes it again.
struct tTemporaryFile {
  explicit tTemporaryFile(const std::vector<nLUMO100::u8>& bytes)
      : path(::testing::TempDir() + "tovalu_read_status_" + std::to_string(std::random_device{}()) + ".bin") {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  ~tTemporaryFile() { std::remove(path.c_str()); }
  std::string path;
};

TEST(ReadStatusCommand, PrintsTheStatusAndItsReport) {
  tStatus2 status;
  tStatus2Description description;
  description.addHeader(tSampleTranslator::kMeasurementFailed, status);
  description.addNewline(status);
  description.addHeader(tSampleTranslator::kDevice, status);
  tStatus2 failure;
  failure.setCode(-12, "driver", "driver/open", 40);
  ASSERT_EQ(failure.setDescription(description), 1u);
  nLUMO100::tMemoryObjectWriter writer;
  long code = 0;
  failure.writeExternal(writer, code);
  const std::vector<nLUMO100::u8> bytes(writer.getData(), writer.getData() + writer.getSize());

  const tTemporaryFile whole(bytes);
  const tovaluTest::tChildResult shown = tovaluTest::runChild(TOVALU_READ_STATUS, {whole.path});
  EXPECT_TRUE(shown.exited && shown.exitCode == 0) << shown.output;
  EXPECT_NE(shown.output.find("Error Code = -12\n\tComponent Name = driver\n\tFile Name = driver/open\n"),
            std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("Report:\nMeasurement failed: \n Device:\n"), std::string::npos) << shown.output;

  // A stream cut short is shown as far as it goes, and says where it ended.
  const tTemporaryFile cut(std::vector<nLUMO100::u8>(bytes.begin(), bytes.end() - 20));
  const tovaluTest::tChildResult partial = tovaluTest::runChild(TOVALU_READ_STATUS, {cut.path});
  EXPECT_TRUE(partial.exited && partial.exitCode == 0) << partial.output;
  EXPECT_NE(partial.output.find("the stream ended with 88800"), std::string::npos) << partial.output;

  const tovaluTest::tChildResult missing = tovaluTest::runChild(TOVALU_READ_STATUS, {whole.path + ".missing"});
  EXPECT_TRUE(missing.exited && missing.exitCode == 1) << missing.output;
}

}  // namespace
