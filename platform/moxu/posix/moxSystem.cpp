// The operating system under the platform stand-in: POSIX (Linux).
#include "../moxSystem.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../../source/platform/iLib.h"

namespace moxuSystem {

// std::aligned_alloc takes the alignment first, the reverse of the order here, and its blocks go
// back through plain free, as alignedFree does.
void* alignedAllocate(std::size_t size, std::size_t alignment) { return std::aligned_alloc(alignment, size); }

void alignedFree(void* block) { std::free(block); }

std::uint32_t processId() { return static_cast<std::uint32_t>(::getpid()); }

// prepare runs before the fork in the forking thread; afterwards parent runs in the old process
// and child in the new one.
void atFork(void (*prepare)(), void (*parent)(), void (*child)()) { ::pthread_atfork(prepare, parent, child); }

const char* const kSystemDebugOutputName = "syslog";
const bool kSystemDebugOutputIsDefault = false;

// Passed as an argument, not as the format, so a percent sign in text is logged as it stands.
void systemDebugPrint(const char* text) { syslog(LOG_DEBUG, "%s", text); }

// A tracer (debugger) is attached when /proc/self/status shows a non-zero TracerPid.
bool debuggerAttached() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // strtol skips the tab after the colon: "TracerPid:\t0" gives false, "TracerPid:\t4211"
      // true.
      attached = std::strtol(line + 10, nullptr, 10) != 0;
      break;
    }
  }
  std::fclose(status);
  return attached;
}

// Without a debugger to take it, SIGTRAP ends the process by default.
void breakIntoDebugger() { ::raise(SIGTRAP); }

void systemLogEvent(bool error, const char* text) { syslog(error ? LOG_ERR : LOG_INFO, "%s", text); }

void appendToFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, text.data(), text.size());
  static_cast<void>(written);
  ::close(fd);
}

const char* const kFolderSeparators = "/";

std::string moduleFileName(const std::string& name) { return "lib" + name + ".so"; }

// Finds the loaded object that contains libLoad and keeps its path up to the last slash:
// "/opt/a/libb.so" gives "/opt/a/".
std::string selfFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&libLoad), &info) == 0 || info.dli_fname == nullptr) return std::string();
  const std::string self(info.dli_fname);
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string("./") : self.substr(0, slash + 1);
}

// RTLD_NOW makes an unresolved function fail the load here, not at its first call.
void* openModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* moduleSymbol(void* module, const char* symbol) { return dlsym(module, symbol); }

void closeModule(void* module) { dlclose(module); }

}  // namespace moxuSystem
