// Describes a failure, turns the status into bytes and back, and renders the copy's report through
// the installed sample translator: no platform header and no cast chain. With a file name, the
// bytes are also written there (for `tovalu status`).
#include <cstdio>
#include <string>
#include <vector>

#include <tovalu/tovalu.h>
#include <tovalu/translator/tSampleMessageTable.h>
#include <tovalu/translator/tSampleTranslator.h>

int main(int argc, char** argv) {
  using namespace nTOVAL100;
  using tovaluExample::tSampleMessageTable;
  using tovaluExample::tSampleTranslator;

  tStatus2 status;
  tStatus2Description description(status);
  description.addHeader(tSampleTranslator::kMeasurementFailed, status);
  description.addReportItem(tSampleTranslator::kChannel, tIntrinsicTypeReportable<nLUMO100::i32>(3, status), status);
  description.addReportItem(tSampleTranslator::kMessage,
                            tStringProxyReportable(std::vector<long>{tSampleMessageTable::kCableUnplugged},
                                                   tSampleMessageTable::kName, status),
                            status);
  tStatus2 failure;
  failure.setCode(-20, "consumer", "consumer/measure", 12);
  if (status.getCode() != 0 || failure.setDescription(description) != 1) return 1;

  std::vector<unsigned char> bytes;
  if (writeStatusToBytes(failure, bytes) != 0) return 2;
  tStatus2 copy;
  if (readStatusFromBytes(bytes.data(), bytes.size(), copy) != 0) return 3;
  const tStatus2Description* back = getDescriptionAs<tStatus2Description>(copy);
  if (back == nullptr) return 4;
  std::wstring report;
  back->generateReport(tSampleTranslator(), report, status);
  std::printf("report: %s\n", std::string(report.begin(), report.end()).c_str());  // ASCII only

  if (argc > 1) {
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
      return 5;
    }
  }
  return status.getCode() == 0 && copy.getCode() == -20 ? 0 : 6;
}
