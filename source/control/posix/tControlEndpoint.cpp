// The control endpoint on POSIX systems: a Unix-domain stream socket in the user's private
// folder, served by one thread that handles one connection at a time. Every wait of the thread
// also watches a wake-up pipe, so closing ends it at once; every read and write of a connection
// is bounded by the connection's time-out.
#include "../tControlEndpoint.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>

#include "../../support/internal/tDiagnosticOutput.h"
#include "../../platform/moxDiagnostics.h"
#include "../../platform/moxMemory.h"
#include "../tControlAddress.h"
#include "../tControlFrame.h"
#include "../tControlService.h"
#include "../tTailStream.h"
#include "tPosixSocketIo.h"
#include "tPosixTails.h"

namespace nTOVAL100 {

constexpr int tControlEndpoint::kConnectionTimeoutMs;
constexpr int tControlEndpoint::kCloseWaitMs;

struct tControlEndpoint::tState {
  int listener = -1;
  int wake[2] = {-1, -1};
  pthread_t thread{};
  pid_t owner = 0;  // the process that opened it; a forked child has the state but no thread
  std::atomic<bool> finished{false};
  bool refusalReported = false;
  char path[sizeof(sockaddr_un::sun_path)] = {};
  std::uint8_t request[tControlFrame::kMaxPayload];
  std::uint8_t answer[tControlService::kAnswerRoom];
  tPosixTails tails;
};

namespace {

using tState = tControlEndpoint::tState;

std::int64_t nowMs() { return tPosixSocketIo::now(); }

tPosixSocketIo::tResult readFully(tState& state, int fd, std::uint8_t* out, std::size_t size, std::int64_t deadline) {
  return tPosixSocketIo::readFully(fd, state.wake[0], out, size, deadline);
}

void writeFully(tState& state, int fd, const std::uint8_t* bytes, std::size_t size, std::int64_t deadline) {
  tPosixSocketIo::writeFully(fd, state.wake[0], bytes, size, deadline);
}

void answerOnly(tState& state, int fd, std::int32_t result, std::int64_t deadline) {
  const std::size_t size = tControlService::fail(result, state.answer);
  writeFully(state, fd, state.answer, size, deadline);
}

// Only the process's own user and root may configure it.
bool peerAllowed(tState& state, int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
  if (peer.uid == ::geteuid() || peer.uid == 0) return true;
  if (!state.refusalReported) {
    state.refusalReported = true;
    ssprintf("tovalu: control endpoint refused a connection of user %lu (process %ld); further refusals are not "
             "reported\n",
             static_cast<unsigned long>(peer.uid), static_cast<long>(peer.pid));
  }
  return false;
}

void serveConnection(tState& state, int fd) {
  const std::int64_t deadline = nowMs() + tControlEndpoint::kConnectionTimeoutMs;
  if (!peerAllowed(state, fd)) {
    answerOnly(state, fd, tControlFrame::kRefused, deadline);
    return;
  }
  std::uint8_t lengthBytes[tControlFrame::kLengthSize];
  tPosixSocketIo::tResult read = readFully(state, fd, lengthBytes, sizeof lengthBytes, deadline);
  if (read != tPosixSocketIo::kDone) {
    if (read == tPosixSocketIo::kLate) answerOnly(state, fd, tControlFrame::kTimeOut, deadline);
    return;
  }
  const std::uint32_t length = tControlFrame::readLength(lengthBytes);
  if (length > tControlFrame::kMaxPayload) {
    answerOnly(state, fd, tControlFrame::kTooLarge, deadline);
    return;
  }
  read = readFully(state, fd, state.request, length, deadline);
  if (read != tPosixSocketIo::kDone) {
    if (read == tPosixSocketIo::kLate) answerOnly(state, fd, tControlFrame::kTimeOut, deadline);
    return;
  }
  // A tail keeps its connection (state.tails.owns tells); the serving thread sends its lines.
  if (tTailStream::isRequest(state.request, length)) {
    state.tails.adopt(fd, deadline);
    return;
  }
  const std::size_t size = tControlService::serve(state.request, length, state.answer);
  // The configuration may have taken a while; the answer gets a time of its own.
  writeFully(state, fd, state.answer, size, nowMs() + tControlEndpoint::kConnectionTimeoutMs);
}

void* serve(void* argument) {
  tState& state = *static_cast<tState*>(argument);
  for (;;) {
    // While tails are attached, their connections are watched too and their lines sent often.
    pollfd fds[2 + tTraceTap::kMaxTails] = {{state.listener, POLLIN, 0}, {state.wake[0], POLLIN, 0}};
    const unsigned int tails = state.tails.watch(fds + 2);
    const int ready = ::poll(fds, 2 + tails, state.tails.empty() ? -1 : tPosixTails::kPollMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN) != 0) break;
    state.tails.serve(fds + 2, tails);
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int connection = ::accept4(state.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
      // Out of descriptors: the pending connection stays pending; try again a little later.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        pollfd wake = {state.wake[0], POLLIN, 0};
        if (::poll(&wake, 1, 50) > 0) break;
      }
      continue;
    }
    serveConnection(state, connection);
    if (!state.tails.owns(connection)) ::close(connection);
  }
  state.tails.finishAll();
  state.finished.store(true, std::memory_order_release);
  return nullptr;
}

// Says once, on the debugger output, why the endpoint was not opened.
void sayNotOpened(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sayNotOpened(const char* format, ...) {
  char reason[tControlAddress::kMaxPath * 2 + 160];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  char line[sizeof reason + 40];
  std::snprintf(line, sizeof line, "control endpoint not opened: %s", reason);
  tDiagnosticOutput::say(line);
}

// The folder must be a real folder of this user that nobody else may enter. Whoever made it
// first decides what it is: anything else refuses the endpoint, and says where it looked and why.
long prepareFolder(const char* folder) {
  const bool made = ::mkdir(folder, 0700) == 0;
  if (!made && errno != EEXIST) {
    sayNotOpened("the folder %s cannot be made: %s", folder, std::strerror(errno));
    return tControlEndpoint::kStatusSystemRefused;
  }
  struct stat info {};
  if (::lstat(folder, &info) != 0) {
    sayNotOpened("the folder %s vanished while it was checked", folder);
    return tControlEndpoint::kStatusFolderRefused;
  }
  char what[96] = "";
  if (S_ISLNK(info.st_mode)) {
    std::snprintf(what, sizeof what, "is a symbolic link");
  } else if (!S_ISDIR(info.st_mode)) {
    std::snprintf(what, sizeof what, "is a file");
  } else if (info.st_uid != ::geteuid()) {
    std::snprintf(what, sizeof what, "belongs to user %lu", static_cast<unsigned long>(info.st_uid));
  } else if ((info.st_mode & 077) != 0) {
    std::snprintf(what, sizeof what, "has mode %04o", static_cast<unsigned int>(info.st_mode & 07777));
  }
  if (what[0] == '\0') return 0;
  if (made) {
    sayNotOpened("the folder %s changed between its creation and its check (it now %s)", folder, what);
  } else {
    sayNotOpened("%s %s; it must be a folder of user %lu with mode 0700", folder, what,
                 static_cast<unsigned long>(::geteuid()));
  }
  return tControlEndpoint::kStatusFolderRefused;
}

void release(tState* state) {
  if (state->listener >= 0) ::close(state->listener);
  if (state->wake[0] >= 0) ::close(state->wake[0]);
  if (state->wake[1] >= 0) ::close(state->wake[1]);
  state->~tState();
  _memDelete(state);
}

}  // namespace

long tControlEndpoint::_start() {
  char folder[tControlAddress::kMaxPath];
  void* memory = _memNewUsingCRT(sizeof(tState), 0, nullptr);
  if (memory == nullptr) return kMoxStatusMemoryNotAvailable;
  tState* state = new (memory) tState;
  auto fail = [state](long code) {
    release(state);
    return code;
  };
  char staging[sizeof state->path];
  if (!tControlAddress::folder(folder, sizeof folder) ||
      !tControlAddress::endpoint(tControlAddress::currentProcessId(), state->path, sizeof state->path) ||
      std::snprintf(staging, sizeof staging, "%s.new", state->path) >= static_cast<int>(sizeof staging)) {
    sayNotOpened("its path is longer than a socket name can be");
    return fail(kStatusSystemRefused);
  }
  const long prepared = prepareFolder(folder);
  if (prepared < 0) return fail(prepared);

  state->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (state->listener < 0 || ::pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail(kStatusSystemRefused);
  // The socket is made under a name of its own and gets the endpoint's name only once it listens:
  // a `tovalu list` meanwhile never takes it for a leftover that nobody listens on.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, staging, std::strlen(staging) + 1);
  ::unlink(staging);
  if (::bind(state->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    sayNotOpened("%s: %s", staging, std::strerror(errno));
    return fail(kStatusSystemRefused);
  }
  // A file of this process id in the private folder is a leftover of an earlier process: replaced.
  if (::chmod(staging, 0600) != 0 || ::listen(state->listener, SOMAXCONN) != 0 || ::rename(staging, state->path) != 0) {
    ::unlink(staging);
    return fail(kStatusSystemRefused);
  }

  // The serving thread takes none of the process's signals.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  state->owner = ::getpid();
  const int created = pthread_create(&state->thread, nullptr, &serve, state);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (created != 0) {
    ::unlink(state->path);
    return fail(kStatusSystemRefused);
  }
  _state = state;
  return 0;
}

void tControlEndpoint::_stop(bool) {
  tState* state = _state;
  if (state->owner != ::getpid()) {
    // A forked child's copy: the socket, its file and the thread are the parent's.
    release(state);
    return;
  }
  const char wake = 1;
  while (::write(state->wake[1], &wake, 1) < 0 && errno == EINTR) {
  }
  // The thread notices the wake-up within one wait; a configuration call it is running has to
  // end first, so the wait is bounded rather than endless.
  const std::int64_t deadline = nowMs() + kCloseWaitMs;
  while (!state->finished.load(std::memory_order_acquire) && nowMs() < deadline) {
    timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  ::unlink(state->path);
  if (state->finished.load(std::memory_order_acquire)) {
    pthread_join(state->thread, nullptr);
    release(state);
  } else {
    // Still inside a configuration call: it keeps its state, which is never freed.
    pthread_detach(state->thread);
    ssprintf("tovalu: the control endpoint's thread did not end in time and was left running\n");
  }
}

}  // namespace nTOVAL100
