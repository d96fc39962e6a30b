// Writes the exchange stream, or reads one written by either build and writes it again, so that
// CI can hand streams between the Linux and the Windows build:
//   status_exchange write OUT
//   status_exchange rewrite IN OUT    (exit 1 with a message when IN does not read back unchanged)
#include <cstdio>
#include <string>

#include "statusExchange.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 3) {
    const statusExchange::tBytes bytes = statusExchange::write();
    if (!bytes.empty() && statusExchange::writeFile(argv[2], bytes)) return 0;
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  if (mode == "rewrite" && argc == 4) {
    statusExchange::tBytes in;
    statusExchange::tBytes out;
    std::string problem;
    if (!statusExchange::readFile(argv[2], in)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    if (!statusExchange::rewrite(in, out, problem)) {
      std::fprintf(stderr, "%s: %s\n", argv[2], problem.c_str());
      return 1;
    }
    if (!statusExchange::writeFile(argv[3], out)) {
      std::fprintf(stderr, "cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: %s write OUT | rewrite IN OUT\n", argc > 0 ? argv[0] : "status_exchange");
  return 2;
}
