// tovalu_read_status: shows a status that another process streamed, for example one the demo
// wrote. Reads the stream form of a tStatus2 from the file given (or standard input), prints its
// toString text and, when it carries a structured description, the report rendered through the
// sample translator.
//
//   tovalu_read_status status.bin
//   some_tool | tovalu_read_status -
#include <clocale>
#include <cstdio>
#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif
#include <cstring>
#include <string>
#include <vector>

#include "tMemoryObjectReader.h"
#include "tSampleTranslator.h"
#include "tovalu.h"

namespace {

// All bytes of the stream; false when it could not be read.
bool readAll(std::FILE* file, std::vector<unsigned char>& bytes) {
  unsigned char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  return std::ferror(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") == 0)) {
    std::fprintf(stderr, "usage: %s [FILE | -]\n", argv[0]);
    return 2;
  }
  const bool fromStandardInput = argc < 2 || std::strcmp(argv[1], "-") == 0;
#if defined(_WIN32)
  // The stream is bytes: a text-mode standard input would change CR LF and stop at Ctrl-Z.
  if (fromStandardInput) _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::FILE* file = fromStandardInput ? stdin : std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes;
  const bool read = readAll(file, bytes);
  if (!fromStandardInput) std::fclose(file);
  if (!read) {
    std::fprintf(stderr, "%s: cannot read the stream\n", argv[0]);
    return 1;
  }

  nLUMO100::tMemoryObjectReader reader(bytes.data(), bytes.size());
  nTOVAL100::tStatus2 status;
  long readStatus = 0;
  status.readExternal(reader, readStatus);
  if (readStatus != 0) {
    std::fprintf(stderr, "%s: the stream ended with %ld after %lu of %lu bytes\n", argv[0], readStatus,
                 static_cast<unsigned long>(reader.getPosition()), static_cast<unsigned long>(bytes.size()));
    if (readStatus < 0) return 1;
  }

  char text[1024];
  status.toString(text, sizeof text);
  std::printf("%s\n", text);

  const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
  const nTOVAL100::iStatus2Description* attached =
      implementation != nullptr ? implementation->getDescription() : nullptr;
  const auto* description = attached == nullptr ? nullptr
                                                : static_cast<const nTOVAL100::tStatus2Description*>(
                                                      attached->___CPPKRLDynamicCast(
                                                          &nTOVAL100::tStatus2Description::___classID));
  if (description == nullptr) return 0;

  std::setlocale(LC_CTYPE, "");  // wide report text in the terminal's encoding
  const tovaluExample::tSampleTranslator translator;
  std::wstring report;
  nTOVAL100::tStatus2 renderStatus;
  description->generateReport(translator, report, renderStatus);
  std::printf("Report:\n%ls\n", report.c_str());
  if (renderStatus.getCode() != 0) std::printf("(the report ended with %ld)\n", renderStatus.getCode());
  return renderStatus.getCode() < 0 ? 1 : 0;
}
