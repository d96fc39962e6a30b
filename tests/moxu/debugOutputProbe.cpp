// Writes to the debugger output, wherever MOXU_DEBUG_OUTPUT sends it: one line, or with the
// argument "lines" the pieces a trace hands over (a long line in chunks, two lines in one piece,
// a line too long for one message, a last text without newline).
#include <cstring>
#include <string>

#include "platform/moxDiagnostics.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "lines") == 0) {
    ssprintf("short line\n");
    const std::string chunk(255, 'x');
    ssprintf("%s", chunk.c_str());
    ssprintf("%s", chunk.c_str());
    ssprintf("%s\n", std::string(90, 'x').c_str());
    ssprintf("first\nsecond\n");
    ssprintf("%s\n", std::string(5000, 'y').c_str());  // beyond what one message holds
    ssprintf("no newline");
    return 0;
  }
  ssprintf("probe %d\n", 7);
  return 0;
}
