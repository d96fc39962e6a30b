// The control client on Windows.
#include "../tControlClient.h"

#include <windows.h>

#include "../tControlAddress.h"
#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

namespace {

// An ended transfer, whether broken or closed by the other side, becomes kFailed; only kLate
// becomes kTimeOut.
tControlClient::tOutcome outcomeOf(tWindowsPipeIo::tResult result) {
  return result == tWindowsPipeIo::kDone   ? tControlClient::kAnswered
         : result == tWindowsPipeIo::kLate ? tControlClient::kTimeOut
                                           : tControlClient::kFailed;
}

// Travels as the untyped pointer through _readAnswer back to readConnection; it owns neither
// handle.
struct tConnection {
  HANDLE pipe;
  HANDLE event;
  std::uint64_t deadline;
};

tControlClient::tOutcome readConnection(void* connection, std::uint8_t* out, std::size_t size) {
  const tConnection& c = *static_cast<const tConnection*>(connection);
  return outcomeOf(tWindowsPipeIo::readFully(c.pipe, c.event, nullptr, out, size, c.deadline));
}

}  // namespace

tControlClient::tOutcome tControlClient::_exchange(const char* endpoint, const std::vector<std::uint8_t>& frame,
                                                   unsigned int timeoutMs, tReply& reply) {
  // One deadline covers connecting, sending and reading, so time spent waiting for a busy pipe
  // shortens what is left for the answer.
  const std::uint64_t deadline = tWindowsPipeIo::now() + timeoutMs;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (;;) {
    pipe = CreateFileA(endpoint, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return kNoEndpoint;
    if (error == ERROR_ACCESS_DENIED) return kRefused;
    if (error != ERROR_PIPE_BUSY) return kFailed;
    // The one instance serves another client: wait for it, within the time.
    const std::uint64_t current = tWindowsPipeIo::now();
    if (current >= deadline) return kTimeOut;
    const std::uint64_t left = deadline - current;
    // The wait's result is ignored because another client may take the pipe first; the loop tries
    // to open it again either way. With 250 ms left it waits at most 100, and left is at least 1
    // here, since 0 would select the pipe's default wait.
    WaitNamedPipeA(endpoint, static_cast<DWORD>(left < 100 ? left : 100));
  }
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  tOutcome outcome = kFailed;
  if (event != nullptr) {
    // A failed write is not reported here; the outcome comes from the attempt to read an answer.
    tWindowsPipeIo::writeFully(pipe, event, nullptr, frame.data(), frame.size(), deadline);
    tConnection connection = {pipe, event, deadline};
    outcome = _readAnswer(&readConnection, &connection, reply);
    CloseHandle(event);
  }
  CloseHandle(pipe);
  return outcome;
}

std::vector<unsigned long> tControlClient::list() {
  std::vector<unsigned long> ids;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA("\\\\.\\pipe\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return ids;
  do {
    const unsigned long id = tControlAddress::processIdOf(entry.cFileName);
    // Zero marks a name that does not follow the endpoint pattern.
    if (id != 0) ids.push_back(id);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return ids;
}

}  // namespace nTOVAL100
