// Reads and writes of a non-blocking stream socket bounded by a deadline, shared by the endpoint
// and the client on POSIX systems.
#pragma once

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>

namespace nTOVAL100 {

class tPosixSocketIo {
 public:
  enum tResult { kDone, kEnded, kLate };

  // The current monotonic time in milliseconds, for deadlines.
  static std::int64_t now() {
    timespec current{};
    clock_gettime(CLOCK_MONOTONIC, &current);
    return static_cast<std::int64_t>(current.tv_sec) * 1000 + current.tv_nsec / 1000000;
  }

  // Waits until fd is ready for events or the deadline passes; a write to wake (when it is not
  // -1) ends the wait early. True when fd is ready.
  static bool waitFor(int fd, short events, int wake, std::int64_t deadline) {
    for (;;) {
      const std::int64_t left = deadline - now();
      if (left <= 0) return false;
      pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
      const int ready = ::poll(fds, wake >= 0 ? 2 : 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (fds[1].revents & POLLIN) != 0) return false;
      return fds[0].revents != 0;
    }
  }

  // Reads exactly size bytes: kEnded on end of stream or an error, kLate on the deadline or wake.
  static tResult readFully(int fd, int wake, std::uint8_t* out, std::size_t size, std::int64_t deadline) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::recv(fd, out + done, size - done, 0);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n == 0) return kEnded;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return kEnded;
      if (!waitFor(fd, POLLIN, wake, deadline)) return kLate;
    }
    return kDone;
  }

  // Writes exactly size bytes: kEnded on an error, kLate on the deadline or wake.
  static tResult writeFully(int fd, int wake, const std::uint8_t* bytes, std::size_t size, std::int64_t deadline) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!waitFor(fd, POLLOUT, wake, deadline)) return kLate;
        continue;
      }
      return kEnded;
    }
    return kDone;
  }
};

}  // namespace nTOVAL100
