// A program the assertion tests run as a child process: each scenario (its first argument) does
// one thing that needs a process of its own and reports what it saw on standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define TVL_COMPONENT_NAME "child"
#define TVL_COMPONENT_VERSION tSSVersion(1, 2, 3, tSSVersion::kFinal, 4)
#include "assert/tAssertConfiguration.h"
#include "config/configurationApi.h"
#include "assert/tovaluContracts.h"
#include "tEnvironment.h"

namespace {

// Shows that the process ended through the normal exit path: static objects are destroyed.
struct tExitMarker {
  ~tExitMarker() {
    std::fputs("exit-time destruction\n", stdout);
    std::fflush(stdout);
  }
} gExitMarker;

void say(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The twin's assertion configuration as the configuration API reaches it; null when there is none.
bool inquireKernel(std::string& text, bool applyTwinEnvironment) {
  const unsigned long handle = nTOVAL100::acquireInstance("kernel/assert");
  if (handle == 0) return false;
  if (applyTwinEnvironment) nTOVAL100::configure(handle);
  unsigned int size = 0;
  nTOVAL100::inquire(handle, nullptr, 0, &size);
  text.assign(size, '\0');
  if (size > 0) nTOVAL100::inquire(handle, &text[0], size, nullptr);
  if (size > 0) text.resize(size - 1);
  nTOVAL100::releaseInstance(handle);
  return true;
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
  if (scenario == "kernel" || scenario == "kernel-environment") {
    // "kernel-environment" first overrides the twin's checks of "default", then has the twin
    // apply its own environment variable again.
    std::string text;
    const bool again = scenario == "kernel-environment";
    if (again) {
      const unsigned long handle = nTOVAL100::acquireInstance("kernel/assert");
      nTOVAL100::configure(handle, "--category default --checks on");
      nTOVAL100::releaseInstance(handle);
    }
    if (!inquireKernel(text, again)) {
      say("no kernel instance");
      return 3;
    }
    say(text.c_str());
    return 0;
  }
  if (scenario == "forward") {
    // Only a user-side configuration forwards its variable to the twin.
    const char* variable = "TVL_CHILD_ASSERT_CONFIG";
    tovaluTest::setEnvironment(variable, "--category fromKernelSideHost");
    nTOVAL100::tAssertConfiguration kernelSide(nTOVAL100::tAssertConfiguration::tHost{variable, true});
    tovaluTest::setEnvironment(variable, "--category fromUserSideHost");
    nTOVAL100::tAssertConfiguration userSide(nTOVAL100::tAssertConfiguration::tHost{variable, false});
    std::string text;
    if (!inquireKernel(text, false)) {
      say("no kernel instance");
      return 3;
    }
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
