// The control client on POSIX systems.
#include "../tControlClient.h"

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "../tControlAddress.h"
#include "tPosixSocketIo.h"

namespace nTOVAL100 {

namespace {

std::int64_t nowMs() { return tPosixSocketIo::now(); }

// A connected socket (>= 0) or the outcome that prevented it (as a negative number).
int connectTo(const char* path, std::int64_t deadline, tControlClient::tOutcome& outcome) {
  sockaddr_un address{};
  if (std::strlen(path) >= sizeof address.sun_path) {
    outcome = tControlClient::kNoEndpoint;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path, std::strlen(path) + 1);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      outcome = tControlClient::kFailed;
      return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    const int error = errno;
    ::close(fd);
    switch (error) {
      case ENOENT:
      case ECONNREFUSED:
      case ENOTDIR:
        outcome = tControlClient::kNoEndpoint;
        return -1;
      case EACCES:
      case EPERM:
        outcome = tControlClient::kRefused;
        return -1;
      case EAGAIN:
      case EINTR: {
        // The endpoint's queue of pending connections is full: try again shortly.
        if (nowMs() >= deadline) {
          outcome = tControlClient::kTimeOut;
          return -1;
        }
        timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
        continue;
      }
      default:
        outcome = tControlClient::kFailed;
        return -1;
    }
  }
}

tControlClient::tOutcome outcomeOf(tPosixSocketIo::tResult result) {
  return result == tPosixSocketIo::kDone   ? tControlClient::kAnswered
         : result == tPosixSocketIo::kLate ? tControlClient::kTimeOut
                                           : tControlClient::kFailed;
}

struct tConnection {
  int fd;
  std::int64_t deadline;
};

tControlClient::tOutcome readConnection(void* connection, std::uint8_t* out, std::size_t size) {
  const tConnection& c = *static_cast<const tConnection*>(connection);
  return outcomeOf(tPosixSocketIo::readFully(c.fd, -1, out, size, c.deadline));
}

}  // namespace

tControlClient::tOutcome tControlClient::_stream(const char* endpoint, const std::vector<std::uint8_t>& frame,
                                                 unsigned int timeoutMs, unsigned int streamMs, tReply& reply,
                                                 tReceive receive, void* context) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  tOutcome outcome = kFailed;
  const int fd = connectTo(endpoint, deadline, outcome);
  if (fd < 0) return outcome;
  // The endpoint may answer at once (a refusal) without reading the request: a failed write is
  // no answer yet.
  tPosixSocketIo::writeFully(fd, -1, frame.data(), frame.size(), deadline);
  tConnection connection = {fd, deadline};
  outcome = _readAnswer(&readConnection, &connection, reply);
  if (receive != nullptr && outcome == kAnswered && reply.result == 0) {
    const std::int64_t end = streamMs != 0 ? nowMs() + streamMs : 0;
    std::uint8_t bytes[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
      if (n > 0) {
        if (!receive(context, bytes, static_cast<std::size_t>(n))) break;
        continue;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
      if (errno == EINTR) continue;
      // Waits a second at a time, so that a stream without a limit needs no endless deadline.
      const std::int64_t now = nowMs();
      if (end != 0 && now >= end) break;
      tPosixSocketIo::waitFor(fd, POLLIN, -1, end != 0 && end < now + 1000 ? end : now + 1000);
    }
  }
  ::close(fd);
  return outcome;
}

std::vector<unsigned long> tControlClient::list() {
  std::vector<unsigned long> ids;
  char folder[tControlAddress::kMaxPath];
  if (!tControlAddress::folder(folder, sizeof folder)) return ids;
  DIR* directory = ::opendir(folder);
  if (directory == nullptr) return ids;
  while (const dirent* entry = ::readdir(directory)) {
    const unsigned long id = tControlAddress::processIdOf(entry->d_name);
    if (id == 0) continue;
    const std::string path = std::string(folder) + "/" + entry->d_name;
    // A file whose process is gone, or that nobody listens on, is a leftover.
    bool stale = ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
    if (!stale) {
      tOutcome outcome = kFailed;
      const int fd = connectTo(path.c_str(), nowMs() + 200, outcome);
      if (fd >= 0) {
        ::close(fd);
      } else {
        stale = outcome == kNoEndpoint;
      }
    }
    if (stale) {
      ::unlink(path.c_str());
      continue;
    }
    ids.push_back(id);
  }
  ::closedir(directory);
  return ids;
}

}  // namespace nTOVAL100
