// Programs of real processes around the trace, started by the process tests. Usage:
//   process_child fork on|off      forks children while eight threads trace (line lock on or off)
//                                  and one configures; every child traces, configures and exits
//   process_child static-buffer    a static buffer destination is current while four threads
//                                  trace and main returns
//   process_child plugin MODULE    loads MODULE, which installs a buffer destination it owns,
//                                  while four threads trace, and unloads it again, round after round
//   process_child registry-stall MS  main returns while a thread holds the registry lock, stalled
//                                  for MS milliseconds inside the allocation of a handle
// Exit code 0 when every check passed; a watchdog ends a process that hangs with kHungExitCode.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "config/configurationApi.h"
#include "config/internal/tInstanceRegistry.h"
#include "control/controlEndpoint.h"
#include "status/tStatus2.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"
#include "lateWriteCheck.h"
#include "moxuTesting.h"
#include "workerLine.h"

namespace {

using nTOVAL100::tTrace;

constexpr int kHungExitCode = 97;
constexpr int kTracers = 8;

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#  if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#  else
constexpr bool kThreadSanitizer = false;
#  endif
#else
constexpr bool kThreadSanitizer = false;
#endif

std::atomic<bool> gStop{false};
std::atomic<long> gLines{0};

void traceLine(int worker, long i) { workerLine::write("process", "processChild.cpp", 1u, worker, i); }

void keepTracing(int worker) {
  for (long i = 0; !gStop.load(std::memory_order_relaxed); ++i) {
    traceLine(worker, i);
    gLines.fetch_add(1, std::memory_order_relaxed);
  }
}

// Ends the process when it has not ended within seconds.
void watchdog(unsigned int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "process_child: still running after %u s\n", seconds);
    std::_Exit(kHungExitCode);
  }).detach();
}

// --- fork -----------------------------------------------------------------------------------

// Set in a forked child: what the parent's other threads were building when the child was made
// is out of reach there (those threads are not there), which is no leak of the child's.
bool gInForkChild = false;

// What a forked child checks; its exit code names the first check that failed (0: none).
int checkChild() {
  gInForkChild = true;
  // A child that hangs on a lock held by a thread it does not have ends here.
  ::alarm(10);
  // Configures through a handle and reads the setting back.
  const unsigned long handle = nTOVAL100::acquireInstance("user/trace");
  if (handle == 0) return 11;
  nTOVAL100::configure(handle, "--threadid on");
  char text[2048];
  unsigned int needed = 0;
  nTOVAL100::inquire(handle, text, sizeof text, &needed);
  nTOVAL100::releaseInstance(handle);
  if (std::strstr(text, "--threadid on") == nullptr) return 12;
  // Traces a line into a buffer of its own.
  char buffer[4096] = {};
  long index = 0;
  {
    nTOVAL100::tCTFTraceDestination lines(buffer, index, sizeof buffer, nullptr);
    tTrace& trace = tTrace::getInstance();
    trace.setDestination(lines);
    trace.putPrefix("child", tSSVersion(), 2u, "processChild.cpp", 100u, tTrace::kTraceLine).put("child line").endl();
  }
  if (std::strstr(buffer, "child line\n") == nullptr) return 13;
  // The parent's endpoint has no serving thread here: the child's copy is closed.
  if (nTOVAL100::controlEndpointIsOpen()) return 10;
  // Opens an endpoint of its own (a sanitizer that refuses threads after a fork aside).
  if (!kThreadSanitizer) {
    nTOVAL100::tStatus2 status;
    nTOVAL100::openControlEndpoint(status);
    if (status.getCode() != 0 || !nTOVAL100::controlEndpointIsOpen()) return 14;
  }
  return 0;
}

int forkWhileThreadsTrace(bool mutex) {
  watchdog(120);
  tTrace& trace = tTrace::getInstance();
  trace.configure(mutex ? "--mutex on" : "--mutex off");
  nTOVAL100::tStatus2 opened;
  nTOVAL100::openControlEndpoint(opened);
  if (opened.getCode() != 0) {
    std::fprintf(stderr, "the control endpoint could not be opened (%ld)\n", opened.getCode());
    return 1;
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kTracers; ++t) threads.emplace_back(keepTracing, t);
  threads.emplace_back([] {
    for (long i = 0; !gStop.load(std::memory_order_relaxed); ++i) {
      const unsigned long handle = nTOVAL100::acquireInstance("user/trace");
      nTOVAL100::configure(handle, i % 2 == 0 ? "--timestamp on" : "--timestamp off");
      nTOVAL100::releaseInstance(handle);
      tTrace::getInstance().configure(i % 2 == 0 ? "--compver on" : "--compver off");
    }
  });
  while (gLines.load() < 1000) std::this_thread::yield();

  constexpr int kChildren = 50;
  int failed = 0;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("fork");
      failed++;
      continue;
    }
    if (child == 0) std::exit(checkChild());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "child %d: %s %d\n", c, WIFEXITED(status) ? "exit code" : "signal",
                   WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      ++failed;
    }
  }
  gStop = true;
  for (std::thread& thread : threads) thread.join();
  nTOVAL100::closeControlEndpoint();
  std::printf("%d of %d children failed\n", failed, kChildren);
  return failed == 0 ? 0 : 1;
}

// --- buffer destinations that go while threads trace ------------------------------------------

char gStaticBuffer[1 << 23];  // room for every line until the exit
long gStaticIndex = 0;

lateWriteCheck::tLateWriteCheck gLateWriteCheck(gStaticIndex, "static buffer");
nTOVAL100::tCTFTraceDestination gStaticDestination(gStaticBuffer, gStaticIndex, sizeof gStaticBuffer, nullptr);

int staticBufferAtExit() {
  watchdog(30);
  tTrace::getInstance().setDestination(gStaticDestination);
  for (int t = 0; t < 4; ++t) std::thread(keepTracing, t).detach();
  while (gLines.load() < 2000) std::this_thread::yield();
  std::printf("returning from main\n");
  std::fflush(stdout);
  return 0;
}

int pluginRounds(const char* module) {
  watchdog(60);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(keepTracing, t);
  for (int round = 0; round < 200; ++round) {
    void* plugin = ::dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
      std::fprintf(stderr, "dlopen %s: %s\n", module, ::dlerror());
      gStop = true;
      for (std::thread& thread : threads) thread.join();
      return 1;
    }
    const long before = gLines.load();
    while (gLines.load() < before + 20) std::this_thread::yield();
    ::dlclose(plugin);
  }
  gStop = true;
  for (std::thread& thread : threads) thread.join();
  return 0;
}

// --- a thread stalled inside the registry lock when main returns --------------------------------

int registryStallAtExit(unsigned int stallMs) {
  watchdog(30);
  nTOVAL100::tInstanceRegistry& registry = nTOVAL100::tInstanceRegistry::getInstance();
  // Handles until the registry's storage is full, so that the next one grows it under the lock.
  std::vector<unsigned long> handles;
  for (std::size_t count = registry.instanceCount(); count < 8 || (count & (count - 1)) != 0;
       count = registry.instanceCount())
    handles.push_back(nTOVAL100::acquireInstance("user/trace"));
  std::atomic<bool> inside{false};
  std::thread([stallMs, &inside] {
    moxuTesting::stallNthAllocation(1, stallMs);
    inside = true;
    const unsigned long handle = nTOVAL100::acquireInstance("user/trace");
    // Resumed: a handle whose entry is whole, or none once the registry has shut down; calls on
    // it work or do nothing.
    nTOVAL100::configure(handle, "--threadid off");
    nTOVAL100::releaseInstance(handle);
    std::fprintf(stderr, "resumed with handle %#lx\n", handle);
  }).detach();
  while (!inside.load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::printf("returning from main\n");
  std::fflush(stdout);
  return 3;
}

}  // namespace

// Asked by LeakSanitizer (where it is linked in) before it looks for leaks at exit.
extern "C" int __lsan_is_turned_off() { return gInForkChild ? 1 : 0; }

int main(int argc, char** argv) {
  const std::string shape = argc > 1 ? argv[1] : "";
  if (shape == "fork" && argc > 2) return forkWhileThreadsTrace(std::strcmp(argv[2], "on") == 0);
  if (shape == "static-buffer") return staticBufferAtExit();
  if (shape == "plugin" && argc > 2) return pluginRounds(argv[2]);
  if (shape == "registry-stall" && argc > 2) return registryStallAtExit(static_cast<unsigned int>(std::atoi(argv[2])));
  std::fprintf(stderr, "usage: %s fork on|off | static-buffer | plugin MODULE | registry-stall MS\n", argv[0]);
  return 2;
}
