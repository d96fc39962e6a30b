#include "tWindowsTails.h"

#include "../../trace/tTrace.h"
#include "../tControlFrame.h"
#include "../tTailStream.h"
#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

constexpr DWORD tWindowsTails::kPollMs;
constexpr DWORD tWindowsTails::kFinishMs;

tWindowsTails::~tWindowsTails() {
  for (tTail& tail : _tails) _close(tail);
}

void tWindowsTails::_close(tTail& tail) {
  if (tail.pipe == INVALID_HANDLE_VALUE) return;
  CancelIo(tail.pipe);
  DWORD moved = 0;
  GetOverlappedResult(tail.pipe, &tail.read, &moved, TRUE);
  if (tail.writing) GetOverlappedResult(tail.pipe, &tail.write, &moved, TRUE);
  // Closed without a disconnect, which would drop what the client has not read yet (its end).
  CloseHandle(tail.pipe);
  CloseHandle(tail.readEvent);
  CloseHandle(tail.writeEvent);
  tTailStream::close(tail.stream);
  tail = tTail();
  --_count;
}

bool tWindowsTails::adopt(HANDLE pipe, HANDLE spare, HANDLE event, std::uint64_t deadline) {
  const tBusy busy(_busy);
  tTail* free = nullptr;
  for (tTail& tail : _tails) {
    if (tail.pipe == INVALID_HANDLE_VALUE) {
      free = &tail;
      break;
    }
  }
  tTailStream* stream = nullptr;
  HANDLE readEvent = nullptr;
  HANDLE writeEvent = nullptr;
  if (free != nullptr && spare != INVALID_HANDLE_VALUE) {
    readEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (readEvent != nullptr && writeEvent != nullptr) stream = tTailStream::open(tTrace::getInstance().tap());
  }
  std::uint8_t answer[tControlFrame::kLengthSize + tControlFrame::kAnswerFixed];
  const std::size_t size = tControlFrame::encodeAnswer(
      stream != nullptr ? tControlFrame::kOk : tControlFrame::kTooManyTails, "", 0, answer, sizeof answer);
  if (tWindowsPipeIo::writeFully(pipe, event, nullptr, answer, size, deadline) != tWindowsPipeIo::kDone ||
      stream == nullptr) {
    tTailStream::close(stream);
    if (readEvent != nullptr) CloseHandle(readEvent);
    if (writeEvent != nullptr) CloseHandle(writeEvent);
    return false;
  }
  free->pipe = pipe;
  free->stream = stream;
  free->readEvent = readEvent;
  free->writeEvent = writeEvent;
  free->read.hEvent = readEvent;
  ++_count;
  // A client sends nothing after its request: this read ends when it goes away.
  if (!ReadFile(pipe, free->spare, 1, nullptr, &free->read) && GetLastError() != ERROR_IO_PENDING) {
    // Already gone; the next serve closes it.
    SetEvent(readEvent);
  }
  return true;
}

bool tWindowsTails::_complete(tTail& tail) {
  DWORD moved = 0;
  tail.writing = false;
  if (!GetOverlappedResult(tail.pipe, &tail.write, &moved, FALSE)) return false;
  tail.stream->sent(moved);
  return true;
}

bool tWindowsTails::_start(tTail& tail) {
  if (tail.stream->pendingSize() == 0) return true;
  tail.write = OVERLAPPED{};
  tail.write.hEvent = tail.writeEvent;
  ResetEvent(tail.writeEvent);
  if (!WriteFile(tail.pipe, tail.stream->pending(), static_cast<DWORD>(tail.stream->pendingSize()), nullptr,
                 &tail.write) &&
      GetLastError() != ERROR_IO_PENDING)
    return false;
  // Done at once or later: either way the result is taken once it has completed.
  tail.writing = true;
  return true;
}

bool tWindowsTails::_send(tTail& tail) {
  if (tail.writing) {
    if (!HasOverlappedIoCompleted(&tail.write)) return true;
    if (!_complete(tail)) return false;
  }
  // The stream's bytes stay untouched while a write reads them.
  tail.stream->fill();
  return _start(tail);
}

void tWindowsTails::serve() {
  const tBusy busy(_busy);
  for (tTail& tail : _tails) {
    if (tail.pipe == INVALID_HANDLE_VALUE) continue;
    if (WaitForSingleObject(tail.readEvent, 0) == WAIT_OBJECT_0 || !_send(tail)) _close(tail);
  }
}

void tWindowsTails::finishAll(bool processExit) {
  if (processExit && _busy.load(std::memory_order_acquire)) return;
  // The lines copied so far go first, for half the time; then what is left is counted as dropped
  // and the end record follows.
  const std::uint64_t drainUntil = tWindowsPipeIo::now() + kFinishMs / 2;
  const std::uint64_t deadline = tWindowsPipeIo::now() + kFinishMs;
  for (tTail& tail : _tails) {
    if (tail.pipe == INVALID_HANDLE_VALUE) continue;
    bool ended = false;
    for (;;) {
      if (tail.writing) {
        if (!HasOverlappedIoCompleted(&tail.write)) {
          const std::uint64_t current = tWindowsPipeIo::now();
          if (current >= deadline) break;
          WaitForSingleObject(tail.writeEvent, static_cast<DWORD>(deadline - current));
          continue;
        }
        if (!_complete(tail)) break;
      }
      if (tail.stream->pendingSize() == 0) {
        if (ended) break;
        if (tWindowsPipeIo::now() < drainUntil) tail.stream->fill();
        if (tail.stream->pendingSize() == 0 || tWindowsPipeIo::now() >= drainUntil) {
          tail.stream->finish();
          ended = true;
        }
      }
      if (!_start(tail)) break;
    }
    if (processExit) {
      // The pipe goes; the rest stays as it is, since the serving thread was stopped anywhere
      // outside the tails (perhaps holding the tap's lock): the process ends anyway.
      CloseHandle(tail.pipe);
      tail.pipe = INVALID_HANDLE_VALUE;
    } else {
      _close(tail);
    }
  }
}

}  // namespace nTOVAL100
