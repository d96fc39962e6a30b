/*
 * Streams trace lines to attached clients from a fixed table of slots; a slot is free while its fd
 * is negative, and _count follows the occupied ones. adopt fills a slot, after which watch lists
 * the connections for a poll and serve takes the result, refills each stream and pushes out what
 * the socket accepts. A client event or a broken send empties the slot through _close, and
 * finishAll empties them all after a bounded last flush.
 */
#include "tPosixTails.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../../trace/tTrace.h"
#include "../tControlFrame.h"
#include "../tControlService.h"
#include "../tTailStream.h"
#include "tPosixSocketIo.h"

namespace nTOVAL100 {

constexpr int tPosixTails::kPollMs;
constexpr int tPosixTails::kFinishMs;

tPosixTails::~tPosixTails() {
  for (tTail& tail : _tails) _close(tail);
}

void tPosixTails::_close(tTail& tail) {
  // Free slots pass through here too, from the destructor for one; without this test _count would
  // wrap below zero.
  if (tail.fd < 0) return;
  ::close(tail.fd);
  tTailStream::close(tail.stream);
  tail = tTail();
  --_count;
}

bool tPosixTails::adopt(int fd, std::int64_t deadline) {
  tTail* free = nullptr;
  for (tTail& tail : _tails) {
    if (tail.fd < 0) {
      free = &tail;
      break;
    }
  }
  // A full table and a stream that could not be opened both end as a null stream, so both are
  // answered with kTooManyTails.
  tTailStream* const stream = free != nullptr ? tTailStream::open(tTrace::getInstance().tap()) : nullptr;
  std::uint8_t answer[tControlFrame::kLengthSize + tControlFrame::kAnswerFixed];
  const std::size_t size = tControlFrame::encodeAnswer(
      stream != nullptr ? tControlFrame::kOk : tControlFrame::kTooManyTails, "", 0, answer, sizeof answer);
  // The answer goes out before the slot is filled, so no trace line can precede it. On false fd is
  // still open and stays the caller's to close.
  if (tPosixSocketIo::writeFully(fd, -1, answer, size, deadline) != tPosixSocketIo::kDone || stream == nullptr) {
    tTailStream::close(stream);
    return false;
  }
  free->fd = fd;
  free->stream = stream;
  ++_count;
  return true;
}

// POLLOUT is asked for only while bytes are pending: an idle socket is nearly always writable and
// would end every poll at once.
unsigned int tPosixTails::watch(pollfd* fds) const {
  unsigned int n = 0;
  for (const tTail& tail : _tails) {
    if (tail.fd < 0) continue;
    // A client sends nothing after its request: readable means it went away.
    fds[n++] = pollfd{tail.fd, static_cast<short>(POLLIN | (tail.stream->pendingSize() != 0 ? POLLOUT : 0)), 0};
  }
  return n;
}

bool tPosixTails::_send(tTail& tail) {
  while (tail.stream->pendingSize() != 0) {
    const ssize_t n = ::send(tail.fd, tail.stream->pending(), tail.stream->pendingSize(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      tail.stream->sent(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket buffer counts as success, since the unsent rest stays pending in the stream
    // for the next call.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

void tPosixTails::serve(const pollfd* fds, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) {
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    // Entries are matched by descriptor, not by index, because watch skips free slots: with slots
    // 0 and 2 in use, slot 2 is entry 1.
    for (tTail& tail : _tails) {
      if (tail.fd == fds[i].fd) _close(tail);
    }
  }
  // Runs for every tail, with or without a poll event, because new trace lines do not make a
  // socket ready.
  for (tTail& tail : _tails) {
    if (tail.fd < 0) continue;
    tail.stream->fill();
    if (!_send(tail)) _close(tail);
  }
}

void tPosixTails::finishAll() {
  // The lines copied so far go first, for half the time; then what is left is counted as dropped
  // and the end record follows.
  const std::int64_t drainUntil = tPosixSocketIo::now() + kFinishMs / 2;
  // Both limits are set once for all tails, so the whole close shares them: draining stops after
  // 125 ms, sending after 250 ms.
  const std::int64_t deadline = tPosixSocketIo::now() + kFinishMs;
  for (tTail& tail : _tails) {
    if (tail.fd < 0) continue;
    bool ended = false;
    for (;;) {
      if (!ended) {
        tail.stream->fill();
        if (tail.stream->pendingSize() == 0 || tPosixSocketIo::now() >= drainUntil) {
          tail.stream->finish();
          ended = true;
        }
      }
      if (!_send(tail) || (ended && tail.stream->pendingSize() == 0)) break;
      // A wait that runs out while draining does not leave the loop; the next round sees
      // drainUntil passed and calls finish. Only after that does a failed wait give the tail up.
      if (tail.stream->pendingSize() != 0 &&
          !tPosixSocketIo::waitFor(tail.fd, POLLOUT, -1, ended ? deadline : drainUntil) && ended)
        break;
    }
    _close(tail);
  }
}

}  // namespace nTOVAL100
