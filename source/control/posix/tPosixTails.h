// The tails a POSIX control endpoint serves: connections that asked for the trace's lines, kept
// open by the serving thread beside its listening socket. Every send is non-blocking: a client
// that reads slowly only fills its own buffer.
#pragma once

#include <poll.h>

#include <cstdint>

#include "../../trace/tTraceTap.h"

namespace nTOVAL100 {

class tTailStream;

class tPosixTails {
 public:
  // How often the serving thread looks for new lines while a tail is attached.
  static constexpr int kPollMs = 5;
  // How long the last lines and the end record of every tail may take at close, in all.
  static constexpr int kFinishMs = 250;

  tPosixTails() = default;
  // Closes every tail without a word (a forked child's copy, or after finishAll).
  ~tPosixTails();
  tPosixTails(const tPosixTails&) = delete;
  tPosixTails& operator=(const tPosixTails&) = delete;

  bool empty() const { return _count == 0; }
  // Whether fd is a tail's connection.
  bool owns(int fd) const {
    for (const tTail& tail : _tails) {
      if (tail.fd == fd) return true;
    }
    return false;
  }
  // Answers a connection that asked for a tail and keeps it when a tail could be attached. True:
  // the connection belongs to the tails now.
  bool adopt(int fd, std::int64_t deadline);
  // Adds the tails' connections to fds (room for tTraceTap::kMaxTails); returns how many.
  unsigned int watch(pollfd* fds) const;
  // After a wait: drops the tails whose client went away and sends what waits.
  void serve(const pollfd* fds, unsigned int count);
  // Sends each tail's last lines and its end (bounded by kFinishMs) and closes them all.
  void finishAll();

 private:
  struct tTail {
    int fd = -1;
    tTailStream* stream = nullptr;
  };
  void _close(tTail& tail);
  // Sends what waits without blocking; false when the connection is broken.
  static bool _send(tTail& tail);

  tTail _tails[tTraceTap::kMaxTails];
  unsigned int _count = 0;
};

}  // namespace nTOVAL100
