// Writes a status with a description (header, number, newline) in its stream form to the file
// named by its argument, for the test that reads it in another process.
#include <cstdio>

#include "descriptionFixture.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  nTOVAL100::tStatus2 status;
  nTOVAL100::tStatus2Description description;
  statusTest::fillStandard(description, status);
  nTOVAL100::tStatus2 failure;
  failure.setCode(-12, "driver", "driver/open", 40);
  if (status.getCode() != 0 || failure.setDescription(description) != 1) return 3;

  nLUMO100::tMemoryObjectWriter writer;
  long code = 0;
  failure.writeExternal(writer, code);
  if (code != 0) return 4;
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 5;
  const bool written = std::fwrite(writer.getData(), 1, writer.getSize(), file) == writer.getSize();
  return std::fclose(file) == 0 && written ? 0 : 6;
}
