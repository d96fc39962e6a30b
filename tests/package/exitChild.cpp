// Programs that return from main while other threads still trace, check or use configuration
// handles, started by the exit tests. Usage: exit_child SHAPE MUTEX SAVED FILE
//   SHAPE  exiting (a thread ends inside a line), stuck (a thread never ends its line), writing
//          (threads keep writing lines and checking), handles (threads keep using handles),
//          terminate (while threads write, one fails a check whose category terminates)
//   MUTEX  on or off: the trace's line lock
//   SAVED  yes: a saved configuration is left behind, popped at exit while the threads run
//   FILE   the trace file, or "mox" for the debugger output
// main returns kExitCode once the threads are at work (terminate: the violation ends the process
// with exit code 1); a watchdog ends the process with kHungExitCode when the exit does not finish
// in time.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#define TVL_COMPONENT_NAME "exitchild"
#define TVL_COMPONENT_VERSION tSSVersion()
#include "assert/contractEvaluation.h"
#include "assert/tAssertConfiguration.h"
#include "assert/tovaluContracts.h"
#include "config/configurationApi.h"
#include "trace/tTrace.h"
#include "workerLine.h"

namespace {

using nTOVAL100::tTrace;

constexpr int kExitCode = 3;
constexpr int kHungExitCode = 97;
constexpr int kWorkers = 4;
// Lines each worker has written, and rounds of handles each has used (each round loads the twin
// module twice), before main returns.
constexpr long kWorkBeforeExit = 200;
constexpr long kHandleRoundsBeforeExit = 10;

std::atomic<long> gStarted{0};
// One counter per worker; the writer beside the handle users and the line starters is the last.
std::atomic<long> gProgress[kWorkers + 1];

void writeLine(int worker, long i) { workerLine::write("exitchild", "exitChild.cpp", 100u, worker, i); }

// Keeps writing lines and checking until the process ends.
void keepWriting(int worker) {
  gStarted.fetch_add(1);
  for (long i = 0;; ++i) {
    writeLine(worker, i);
    nTOVAL100::evalRequire("default", "exitchild", tSSVersion(), 100u, "exitChild.cpp");
    gProgress[worker].store(i + 1);
  }
}

// Keeps acquiring, using and releasing handles until the process ends: the kernel twin's services
// take commands from any thread; the library's own singletons are configured by one thread at a
// time (at exit, by the stop steps), so their handles are only acquired and released here.
void keepUsingHandles(int worker) {
  const char* const kernelTargets[] = {"kernel/trace", "kernel/assert"};
  const char* const userTargets[] = {"user/trace", "assert"};
  gStarted.fetch_add(1);
  for (long i = 0;; ++i) {
    const unsigned long handle = nTOVAL100::acquireInstance(const_cast<char*>(kernelTargets[(i + worker) % 2]));
    char text[512];
    unsigned int needed = 0;
    nTOVAL100::inquire(handle, text, sizeof text, &needed);
    nTOVAL100::pushConfiguration(handle);
    nTOVAL100::popConfiguration(handle);
    const unsigned long user = nTOVAL100::acquireInstance(const_cast<char*>(userTargets[(i + worker) % 2]));
    nTOVAL100::releaseInstance(handle);
    nTOVAL100::releaseInstance(user);
    gProgress[worker].store(i + 1);
  }
}

// Starts a line, then ends the thread (exiting) or never goes on (stuck).
void startLineOnly(bool stayInside) {
  tTrace::getInstance()
      .putPrefix("exitchild", tSSVersion(), 100u, "exitChild.cpp", 100u, tTrace::kTraceLine)
      .put("a line that is never ended");
  gStarted.fetch_add(1);
  while (stayInside) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void waitForProgress(int workers, long work = kWorkBeforeExit) {
  for (int w = 0; w < workers; ++w) {
    while (gProgress[w].load() < work) std::this_thread::yield();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s exiting|stuck|writing|handles on|off yes|no FILE|mox\n", argv[0]);
    return 2;
  }
  const std::string shape = argv[1];
  const std::string mutex = argv[2];
  const bool saved = std::string(argv[3]) == "yes";
  const std::string file = argv[4];

  // Ends a process whose exit hangs, so that the test sees a failure instead of waiting forever.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    std::fprintf(stderr, "the exit did not finish\n");
    std::_Exit(kHungExitCode);
  }).detach();

  tTrace& trace = tTrace::getInstance();
  const std::string destination = file == "mox" ? "--destination mox" : "--destination file " + file + " overwrite";
  trace.configure((destination + " --mutex " + mutex).c_str());
  if (saved) {
    // Popped at exit: switches the destination again and re-applies the lock switch.
    trace.pushConfiguration();
    trace.configure("--timestamp on --threadid on");
    nTOVAL100::tAssertConfiguration::getInstance().pushConfiguration();
    nTOVAL100::tAssertConfiguration::getInstance().configure("--category exitchild --checks off");
  }
  trace.putPrefix("exitchild", tSSVersion(), 1u, "exitChild.cpp", 100u, tTrace::kTraceLine).put("main started").endl();

  if (shape == "exiting" || shape == "stuck") {
    const bool stayInside = shape == "stuck";
    std::thread(startLineOnly, stayInside).detach();
    while (gStarted.load() < 1) std::this_thread::yield();
    // A thread that ended inside its line has really ended before main returns.
    if (!stayInside) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Another thread keeps writing; with the lock on it waits behind the unfinished line.
    std::thread(keepWriting, kWorkers).detach();
    if (mutex == "off") {
      while (gProgress[kWorkers].load() < kWorkBeforeExit) std::this_thread::yield();
    }
  } else if (shape == "writing") {
    for (int w = 0; w < kWorkers; ++w) std::thread(keepWriting, w).detach();
    waitForProgress(kWorkers);
  } else if (shape == "terminate") {
    nTOVAL100::tAssertConfiguration::getInstance().configure("--category exitchild --terminate on --break off");
    for (int w = 0; w < kWorkers; ++w) std::thread(keepWriting, w).detach();
    waitForProgress(kWorkers);
    std::thread([] { TVL_REQUIRE("exitchild", gStarted.load() < 0, "the last check"); }).detach();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  } else if (shape == "handles") {
    for (int w = 0; w < kWorkers; ++w) std::thread(keepUsingHandles, w).detach();
    std::thread(keepWriting, kWorkers).detach();
    waitForProgress(kWorkers, kHandleRoundsBeforeExit);
    while (gProgress[kWorkers].load() < kWorkBeforeExit) std::this_thread::yield();
  } else {
    std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
    return 2;
  }
  std::printf("returning from main\n");
  return kExitCode;
}
