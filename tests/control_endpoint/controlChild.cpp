// A program the control endpoint tests run as a child: it traces a line at verbosity 50 (which
// the default filter rejects) every few milliseconds, and in "assert" mode also fails a check of
// the category "remote", until the file named by its second argument exists or its count of
// rounds runs out. In "numbered" and "burst" mode it traces "waiting" lines at verbosity 100
// until then, and then the lines "line 1" to "line 10000" (pausing every 20 lines, or not at
// all) before it ends. In "tailed" and "tailed-burst" mode it writes its process id into the file
// named by its second argument and waits (tracing "waiting" lines) until as many tails as its third
// argument says are attached, says "attached" with a terminal's clear-screen sequence, and then
// does the same.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#define TVL_COMPONENT_NAME "child"
#define TVL_COMPONENT_VERSION tSSVersion(1, 0, 0, tSSVersion::kFinal, 1)
#include "control/tControlAddress.h"
#include "tovalu.h"
#include "trace/tovaluTrace.h"
#include "assert/tovaluContracts.h"

namespace {

bool exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool checks = std::strcmp(argv[1], "assert") == 0;
  const bool tailed = std::strncmp(argv[1], "tailed", 6) == 0;
  const bool burst = std::strcmp(argv[1], "burst") == 0 || std::strcmp(argv[1], "tailed-burst") == 0;
  const bool numbered = tailed || burst || std::strcmp(argv[1], "numbered") == 0;
  const unsigned int tails = tailed && argc > 3 ? static_cast<unsigned int>(std::atoi(argv[3])) : 0;
  if (std::strcmp(argv[1], "open") == 0) {
    // The component opens the endpoint itself.
    nTOVAL100::tStatus2 status;
    nTOVAL100::openControlEndpoint(status);
    if (status.getCode() < 0) return 3;
  }
  std::printf("ready %lu\n", nTOVAL100::tControlAddress::currentProcessId());
  std::fflush(stdout);
  if (tailed) {
    // Written whole under another name, then renamed, so the test never reads half an id.
    const std::string partial = std::string(argv[2]) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return 4;
    std::fprintf(file, "%lu\n", nTOVAL100::tControlAddress::currentProcessId());
    std::fclose(file);
    if (std::rename(partial.c_str(), argv[2]) != 0) return 4;
  }
  const auto waiting = [&]() {
    return tailed ? nTOVAL100::tTrace::getInstance().tap().attachedCount() < tails : !exists(argv[2]);
  };
  // At most about a minute, whatever happens to the test.
  for (int round = 0; round < 20000 && waiting(); ++round) {
    if (numbered) TVL_TRACE(100).put("waiting ").put(round).endl();
    else TVL_TRACE(50).put("tick ").put(round).endl();
    if (checks) TVL_CHECK("remote", round < 0, "remote check");
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  if (tailed) TVL_TRACE(100).put("attached \x1b[2J").endl();
  for (int line = 1; numbered && line <= 10000; ++line) {
    TVL_TRACE(100).put("line ").put(line).endl();
    if (!burst && line % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("done\n");
  return 0;
}
