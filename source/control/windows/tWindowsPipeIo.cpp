/*
 * Turns overlapped pipe operations into blocking calls that move exactly the requested bytes or
 * tell why not. Both directions share one loop, which starts an operation for the bytes still
 * missing and lets finish wait for it. The deadline is a point in time, so it bounds the whole
 * transfer and not each piece.
 */
#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

long tWindowsPipeIo::finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, std::uint64_t deadline) {
  const std::uint64_t current = now();
  // A deadline already passed gives 0 instead of a wrapped difference; the wait then still accepts
  // an operation that has completed.
  const DWORD left = deadline > current ? static_cast<DWORD>(deadline - current) : 0;
  HANDLE waits[2] = {overlapped.hEvent, stop};
  // The operation's event comes first, so completion wins when stop is set as well.
  const DWORD woken = WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE, left);
  DWORD moved = 0;
  if (woken != WAIT_OBJECT_0) {
    // The system may use overlapped and the buffer until the cancelled operation has ended, hence
    // the wait. Bytes moved meanwhile are not reported.
    CancelIo(pipe);
    GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
    return -2;
  }
  if (!GetOverlappedResult(pipe, &overlapped, &moved, FALSE)) return -1;
  return static_cast<long>(moved);
}

tWindowsPipeIo::tResult tWindowsPipeIo::_transfer(bool write, HANDLE pipe, HANDLE event, HANDLE stop,
                                                  std::uint8_t* bytes, std::size_t size, std::uint64_t deadline) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    DWORD moved = 0;
    const DWORD want = static_cast<DWORD>(size - done);
    const BOOL atOnce = write ? WriteFile(pipe, bytes + done, want, &moved, &overlapped)
                              : ReadFile(pipe, bytes + done, want, &moved, &overlapped);
    long got = static_cast<long>(moved);
    if (!atOnce) {
      if (GetLastError() != ERROR_IO_PENDING) return kEnded;
      got = finish(pipe, overlapped, stop, deadline);
      if (got == -2) return kLate;
    }
    // Zero bytes count as the end; going on could repeat forever without progress.
    if (got <= 0) return kEnded;
    done += static_cast<std::size_t>(got);
  }
  return kDone;
}

tWindowsPipeIo::tResult tWindowsPipeIo::readFully(HANDLE pipe, HANDLE event, HANDLE stop, std::uint8_t* out,
                                                  std::size_t size, std::uint64_t deadline) {
  return _transfer(false, pipe, event, stop, out, size, deadline);
}

tWindowsPipeIo::tResult tWindowsPipeIo::writeFully(HANDLE pipe, HANDLE event, HANDLE stop, const std::uint8_t* bytes,
                                                   std::size_t size, std::uint64_t deadline) {
  // WriteFile only reads the bytes.
  return _transfer(true, pipe, event, stop, const_cast<std::uint8_t*>(bytes), size, deadline);
}

}  // namespace nTOVAL100
