#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

long tWindowsPipeIo::finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, std::uint64_t deadline) {
  const std::uint64_t current = now();
  const DWORD left = deadline > current ? static_cast<DWORD>(deadline - current) : 0;
  HANDLE waits[2] = {overlapped.hEvent, stop};
  const DWORD woken = WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE, left);
  DWORD moved = 0;
  if (woken != WAIT_OBJECT_0) {
    CancelIo(pipe);
    GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
    return -2;
  }
  if (!GetOverlappedResult(pipe, &overlapped, &moved, FALSE)) return -1;
  return static_cast<long>(moved);
}

tWindowsPipeIo::tResult tWindowsPipeIo::readFully(HANDLE pipe, HANDLE event, HANDLE stop, std::uint8_t* out,
                                                  std::size_t size, std::uint64_t deadline) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    DWORD moved = 0;
    long got = 0;
    if (ReadFile(pipe, out + done, static_cast<DWORD>(size - done), &moved, &overlapped)) {
      got = static_cast<long>(moved);
    } else if (GetLastError() == ERROR_IO_PENDING) {
      got = finish(pipe, overlapped, stop, deadline);
      if (got == -2) return kLate;
    } else {
      return kEnded;
    }
    if (got <= 0) return kEnded;
    done += static_cast<std::size_t>(got);
  }
  return kDone;
}

tWindowsPipeIo::tResult tWindowsPipeIo::writeFully(HANDLE pipe, HANDLE event, HANDLE stop, const std::uint8_t* bytes,
                                                   std::size_t size, std::uint64_t deadline) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    DWORD moved = 0;
    long put = 0;
    if (WriteFile(pipe, bytes + done, static_cast<DWORD>(size - done), &moved, &overlapped)) {
      put = static_cast<long>(moved);
    } else if (GetLastError() == ERROR_IO_PENDING) {
      put = finish(pipe, overlapped, stop, deadline);
      if (put == -2) return kLate;
    } else {
      return kEnded;
    }
    if (put <= 0) return kEnded;
    done += static_cast<std::size_t>(put);
  }
  return kDone;
}

}  // namespace nTOVAL100
