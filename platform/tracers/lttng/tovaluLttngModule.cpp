// Module tovalu_lttng: the line tracer of the trace's lttng destination. It links LTTng-UST, whose
// constructors register the process with the session daemon and start its threads, so the library
// loads it only when a trace is sent to LTTng.
#define LTTNG_UST_TRACEPOINT_CREATE_PROBES
#define LTTNG_UST_TRACEPOINT_DEFINE
#include "tovaluLttngProvider.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../../source/platform/iLib.h"
#include "../../../source/trace/lineTracerInterface.h"
#include "../tPendingLineText.h"

namespace nTOVAL100 {

namespace {

// The socket a session daemon takes applications on: the root daemon's, and a user's own.
constexpr const char* kGlobalAppsSocket = "/var/run/lttng/lttng-ust-sock-8";
constexpr const char* kAppsSocketName = "/.lttng/lttng-ust-sock-8";

bool acceptsConnections(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A unix socket connects at once or fails at once: nothing waits here.
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::string userAppsSocket() {
  const char* home = std::getenv("LTTNG_HOME");
  if (home == nullptr || home[0] == '\0') home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? std::string(home) + kAppsSocketName : std::string();
}

int openTracer(char* reason, std::uint32_t reasonSize) {
  const std::string user = userAppsSocket();
  if (acceptsConnections(kGlobalAppsSocket) || (!user.empty() && acceptsConnections(user))) return 1;
  std::snprintf(reason, reasonSize, "no LTTng session daemon is running (none answers at %s%s%s)", kGlobalAppsSocket,
                user.empty() ? "" : " or ", user.c_str());
  return 0;
}

// The calling thread's id, kept per thread: asking the kernel costs more than the rest of an
// event. A forked child's one thread asks again.
std::atomic<std::uint32_t> gForks{0};
struct tThreadId {
  std::uint64_t id = 0;
  std::uint32_t forks = 0;
};

std::uint64_t currentThreadId() {
  static thread_local tThreadId kept;
  const std::uint32_t forks = gForks.load(std::memory_order_relaxed);
  if (kept.id == 0 || kept.forks != forks) {
    kept.id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    kept.forks = forks;
  }
  return kept.id;
}

const int gForkHandler = ::pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1, std::memory_order_relaxed); });

int isEnabled() { return lttng_ust_tracepoint_enabled(tovalu, line) ? 1 : 0; }

void append(const char* text, std::uint32_t length) { tPendingLineText::ofThread().append(text, length); }

void write(const tLineTracerEvent* event) {
  tPendingLineText& pending = tPendingLineText::ofThread();
  tLineTracerEvent whole = *event;
  pending.complete(whole);
  lttng_ust_do_tracepoint(tovalu, line, whole.component, whole.componentVersion, whole.file, whole.lineNumber,
                          currentThreadId(), whole.verbosity, whole.kind, whole.nesting, whole.text, whole.textLength);
  pending.clear();
}

void drop() { tPendingLineText::ofThread().clear(); }

const tLineTracerInterface kInterface{kLineTracerInterfaceVersion, &openTracer, &isEnabled, &append, &write, &drop};

}  // namespace

}  // namespace nTOVAL100

extern "C" MOX_MODULE_EXPORT void* moxModuleGetInterface(const char* name, unsigned int) {
  if (name == nullptr || std::strcmp(name, nTOVAL100::kLineTracerInterfaceName) != 0) return nullptr;
  return const_cast<nTOVAL100::tLineTracerInterface*>(&nTOVAL100::kInterface);
}
