// Overlapped reads and writes of a named pipe bounded by a deadline, shared by the endpoint and
// the client on Windows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace nTOVAL100 {

class tWindowsPipeIo {
 public:
  enum tResult { kDone, kEnded, kLate };

  // The current time in milliseconds, for deadlines.
  static std::uint64_t now() { return GetTickCount64(); }

  // Reads or writes exactly size bytes. stop (may be null) ends the wait early, as kLate.
  static tResult readFully(HANDLE pipe, HANDLE event, HANDLE stop, std::uint8_t* out, std::size_t size,
                           std::uint64_t deadline);
  static tResult writeFully(HANDLE pipe, HANDLE event, HANDLE stop, const std::uint8_t* bytes, std::size_t size,
                            std::uint64_t deadline);
  // Waits for an overlapped operation started on pipe; cancels it when the deadline passes or stop
  // is set. Returns the bytes moved, or -1 when it failed, -2 when it was too late.
  static long finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, std::uint64_t deadline);

 private:
  // One loop for both directions: write selects WriteFile, else ReadFile.
  static tResult _transfer(bool write, HANDLE pipe, HANDLE event, HANDLE stop, std::uint8_t* bytes, std::size_t size,
                           std::uint64_t deadline);
};

}  // namespace nTOVAL100
