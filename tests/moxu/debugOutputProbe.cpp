// Writes one text to the debugger output, wherever MOXU_DEBUG_OUTPUT sends it: "probe 7", or
// "probe " and the first argument.
#include "platform/moxDiagnostics.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    ssprintf("probe %s\n", argv[1]);
  } else {
    ssprintf("probe %d\n", 7);
  }
  return 0;
}
