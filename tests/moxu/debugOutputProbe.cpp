// Writes one text to the debugger output, wherever MOXU_DEBUG_OUTPUT sends it.
#include "platform/moxDiagnostics.h"

int main() {
  ssprintf("probe %d\n", 7);
  return 0;
}
