// A program the assertion tests run as a child process: each scenario (its first argument) does
// one thing that needs a process of its own and reports what it saw on standard output.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#define TVL_COMPONENT_NAME "child"
#define TVL_COMPONENT_VERSION tSSVersion(1, 2, 3, tSSVersion::kFinal, 4)
#include "assert/tAssertConfiguration.h"
#include "config/configurationApi.h"
#include "assert/tovaluContracts.h"

namespace {

// Shows that the process ended through the normal exit path: static objects are destroyed.
struct tExitMarker {
  ~tExitMarker() {
    static const char text[] = "exit-time destruction\n";
    ssize_t ignored = ::write(1, text, sizeof text - 1);
    (void)ignored;
  }
} gExitMarker;

void say(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string inquireText() {
  auto& configuration = nTOVAL100::tAssertConfiguration::getInstance();
  unsigned int size = 0;
  configuration.inquire(nullptr, 0, &size);
  std::string text(size, '\0');
  configuration.inquire(&text[0], size, nullptr);
  text.resize(size - 1);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "inquire") {
    const char* current = nTOVAL100::tAssertConfiguration::getInstance().getCurrentCategory();
    std::printf("current=%s\n", current != nullptr ? current : "(none)");
    say(inquireText().c_str());
    return 0;
  }
  if (scenario == "kernel") {
    // The twin's assertion configuration, as the configuration API reaches it.
    const unsigned long handle = nTOVAL100::acquireInstance("kernel/assert");
    if (handle == 0) {
      say("no kernel instance");
      return 3;
    }
    unsigned int size = 0;
    nTOVAL100::inquire(handle, nullptr, 0, &size);
    std::string text(size, '\0');
    if (size > 0) nTOVAL100::inquire(handle, &text[0], size, nullptr);
    nTOVAL100::releaseInstance(handle);
    say(text.c_str());
    return 0;
  }
  if (scenario == "terminate") {
    nTOVAL100::tAssertConfiguration::getInstance().enableTerminateOnViolation("default");
    nTOVAL100::continuationAction("default", "child", tSSVersion(), __LINE__, __FILE__);
    say("returned");
    return 0;
  }
  if (scenario == "require") {
    // The reaction comes from TVL_ASSERT_CONFIG.
    TVL_REQUIRE("default", argc < 0, "must hold");
    say("returned");
    return 0;
  }
  if (scenario == "halt") {
    nTOVAL100::continuationAction("default", "child", tSSVersion(), __LINE__, __FILE__);
    say("continued");
    return 0;
  }
  if (scenario == "break") {
    nTOVAL100::breakToDebugger();
    say("continued");
    return 0;
  }
  std::fprintf(stderr, "unknown scenario '%s'\n", scenario.c_str());
  return 2;
}
