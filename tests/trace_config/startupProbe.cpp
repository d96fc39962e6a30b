// Prints the process-wide trace's configuration text as it stands after start-up; with an
// argument, also writes that text as one trace line. Its exit code tells a clean exit.
#include <cstdio>
#include <vector>

#include "trace/tTrace.h"

int main(int argc, char** argv) {
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  unsigned int needed = 0;
  trace.inquire(nullptr, 0, &needed);
  std::vector<char> text(needed);
  trace.inquire(text.data(), needed, nullptr);
  std::printf("%s", text.data());
  if (argc > 1) trace.put(argv[1]).endl();
  return 0;
}
