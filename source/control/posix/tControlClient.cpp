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

namespace nTOVAL100 {

namespace {

std::int64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool waitFor(int fd, short events, std::int64_t deadline) {
  for (;;) {
    const std::int64_t left = deadline - nowMs();
    if (left <= 0) return false;
    pollfd entry = {fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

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

tControlClient::tOutcome readFully(int fd, std::uint8_t* out, std::size_t size, std::int64_t deadline) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::recv(fd, out + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return tControlClient::kFailed;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!waitFor(fd, POLLIN, deadline)) return tControlClient::kTimeOut;
    } else {
      return tControlClient::kFailed;
    }
  }
  return tControlClient::kAnswered;
}

tControlClient::tOutcome writeFully(int fd, const std::uint8_t* bytes, std::size_t size, std::int64_t deadline) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!waitFor(fd, POLLOUT, deadline)) return tControlClient::kTimeOut;
    } else {
      return tControlClient::kFailed;
    }
  }
  return tControlClient::kAnswered;
}

struct tConnection {
  int fd;
  std::int64_t deadline;
};

tControlClient::tOutcome readConnection(void* connection, std::uint8_t* out, std::size_t size) {
  const tConnection& c = *static_cast<const tConnection*>(connection);
  return readFully(c.fd, out, size, c.deadline);
}

}  // namespace

tControlClient::tOutcome tControlClient::_exchange(const char* endpoint, const std::vector<std::uint8_t>& frame,
                                                   unsigned int timeoutMs, tReply& reply) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  tOutcome outcome = kFailed;
  const int fd = connectTo(endpoint, deadline, outcome);
  if (fd < 0) return outcome;
  // The endpoint may answer at once (a refusal) without reading the request: a failed write is
  // no answer yet.
  writeFully(fd, frame.data(), frame.size(), deadline);
  tConnection connection = {fd, deadline};
  outcome = _readAnswer(&readConnection, &connection, reply);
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
