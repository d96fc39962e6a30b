// Scenarios of the module's start and stop that need a process of their own, started by the
// package tests. Each prints what the test checks; exit code 0 means the scenario ran to its end.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configurationApi.h"
#include "moxuTesting.h"
#include "package/tModulePackage.h"
#include "platform/iLib.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"
#include "assert/tAssertConfiguration.h"
#include "../config/tRecordingTwin.h"

namespace {

using nTOVAL100::tModulePackage;

int reportState() {
  const tModulePackage& package = tModulePackage::getInstance();
  std::printf("loaded=%d started=%d module=%s\n", package.isLoaded() ? 1 : 0, package.isStarted() ? 1 : 0,
              package.getKernelModule() != nullptr ? "held" : "none");
  for (const moxuTesting::tPackageEvent& event : moxuTesting::takePackageEvents()) {
    std::printf("package %u %s [%s] %s %s\n", event.event, event.moduleName.c_str(), event.versionText.c_str(),
                event.callbackName.c_str(), event.callback != nullptr ? "callback" : "no-callback");
  }
  for (const moxuTesting::tLoggedEvent& event : moxuTesting::takeLoggedEvents()) {
    std::printf("event %s|%s|%u|%s|%s", event.source.c_str(), event.location.c_str(), event.value, event.text.c_str(),
                event.message.c_str());
  }
  return 0;
}

// A kernel handle when the twin is not there: made, but it sends nothing.
int withoutTwin() {
  reportState();
  const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
  char text[16] = "untouched";
  unsigned int needed = 7;
  nTOVAL100::inquire(handle, text, sizeof text, &needed);
  std::printf("handle=%s text=%s needed=%u\n", handle != 0 ? "made" : "none", text, needed);
  nTOVAL100::releaseInstance(handle);
  return 0;
}

// The start-up configuration as the recording twin received it: what was forwarded, in order.
int forwardedOrder() {
  long status = 0;
  const iLib::tParamLoad param = {1, kMoxKernelTwinLocator, 0};
  iLib* module = libLoad(param, &status);
  auto* twin =
      module != nullptr
          ? static_cast<tovaluTest::iRecordingTwin*>(module->getInterface(tovaluTest::kRecordingTwinInterfaceName, 0))
          : nullptr;
  if (twin == nullptr) {
    std::printf("the recording twin was not loaded (status %ld)\n", status);
    return 1;
  }
  for (const tovaluTest::tRecordedBlock& block : twin->takeBlocks()) {
    for (const tovaluTest::tRecordedCommand& command : block.commands) {
      if (command.opcode == 1) std::printf("acquire %s\n", command.text.c_str());
      if (command.opcode == 4) std::printf("configure %s\n", command.text.c_str());
    }
  }
  libUnload(module, nullptr);
  return 0;
}

// Leaves a saved trace configuration (the twin in use beforehand); at exit the pop switches the
// trace back to the file it was saved with.
void saveTraceConfiguration(const char* file) {
  const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
  nTOVAL100::configure(handle, "--timestamp on");
  nTOVAL100::releaseInstance(handle);
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  trace.configure((std::string("--destination file ") + file + " overwrite --calibrate").c_str());
  trace.pushConfiguration();
  trace.configure("--destination mox --threadid on");
  trace.pushConfiguration();
  trace.configure("--timedelta on");
}

void saveAssertConfiguration() {
  nTOVAL100::tAssertConfiguration& configuration = nTOVAL100::tAssertConfiguration::getInstance();
  configuration.configure("--category saved --break off");
  configuration.pushConfiguration();
  configuration.configure("--category other --checks off");
  configuration.pushConfiguration();
}

void keepHandles() {
  const char* targets[] = {"user/trace", "assert", "kernel/trace", "kernel/assert"};
  for (const char* target : targets) {
    const unsigned long handle = nTOVAL100::acquireInstance(target);
    char text[64];
    nTOVAL100::inquire(handle, text, sizeof text, nullptr);
    std::printf("kept %s: %s\n", target, handle != 0 ? "yes" : "no");
  }
}

// A buffer destination that is current when the program returns.
void keepBufferDestination() {
  static char buffer[4096];
  static long index = 0;
  static nTOVAL100::tCTFTraceDestination destination(buffer, index, sizeof buffer, nullptr);
  nTOVAL100::tTrace::getInstance().setDestination(destination);
  nTOVAL100::tTrace::getInstance().put("into the buffer").endl();
}

// The file destination open when the program returns.
void keepFileOpen(const char* file) {
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  trace.configure((std::string("--destination file ") + file + " overwrite").c_str());
  trace.put("last line before exit").endl();
}

}  // namespace

int main(int argc, char** argv) {
  // Unbuffered, so that what main prints stays in order with what the library prints to stderr.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string scenario = argc >= 2 ? argv[1] : "";
  const char* file = argc >= 3 ? argv[2] : "";
  if (scenario == "state") return reportState();
  if (scenario == "without-twin") return withoutTwin();
  if (scenario == "detach") {
    // The detach path run before exit: it unloads the twin and keeps no reference to it.
    tModulePackage::getInstance().processDetach();
    return reportState();
  }
  if (scenario == "forwarded-order") return forwardedOrder();
  if (scenario == "saved-trace") {
    saveTraceConfiguration(file);
  } else if (scenario == "saved-assert") {
    saveAssertConfiguration();
  } else if (scenario == "handles") {
    keepHandles();
  } else if (scenario == "buffer") {
    keepBufferDestination();
  } else if (scenario == "file") {
    keepFileOpen(file);
  } else if (scenario == "all") {
    saveAssertConfiguration();
    keepHandles();
    saveTraceConfiguration(file);
    keepBufferDestination();
  } else if (scenario != "idle") {
    std::fprintf(stderr,
                 "usage: %s state|without-twin|detach|forwarded-order|idle|saved-trace FILE|saved-assert|handles|"
                 "buffer|file FILE|all FILE\n",
                 argv[0]);
    return 2;
  }
  std::printf("returning from main\n");
  return 0;
}
