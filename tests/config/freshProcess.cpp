// Scenarios that only a fresh process shows, started by the configuration tests. Exit code 0
// means the scenario held; otherwise the message says what did not.
#include <cstdio>
#include <cstring>

#include "config/configurationApi.h"

namespace {

int firstHandles() {
  const unsigned long expected[] = {0xC0000000ul, 0xC0000001ul, 0xC0000002ul};
  unsigned long handles[3];
  for (unsigned long& h : handles) h = nTOVAL100::acquireInstance(nullptr);
  nTOVAL100::releaseInstance(handles[1]);
  const unsigned long after = nTOVAL100::acquireInstance("assert");
  for (int i = 0; i < 3; ++i) {
    if (handles[i] != expected[i]) {
      std::fprintf(stderr, "handle %d is 0x%lX, expected 0x%lX\n", i, handles[i], expected[i]);
      return 1;
    }
  }
  if (after != 0xC0000003ul) {
    std::fprintf(stderr, "handle after a release is 0x%lX, expected 0xC0000003\n", after);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "first-handles") == 0) return firstHandles();
  std::fprintf(stderr, "usage: %s first-handles\n", argv[0]);
  return 2;
}
