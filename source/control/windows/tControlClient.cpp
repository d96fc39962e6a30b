// The control client on Windows.
#include "../tControlClient.h"

#include <windows.h>

#include <string>

#include "../tControlAddress.h"
#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

namespace {

// Handed to _readAnswer as an untyped pointer, so that the captureless reader there can reach the
// pipe, the event and the absolute deadline. It owns neither handle.
struct tConnection {
  HANDLE pipe;
  HANDLE event;
  std::uint64_t deadline;
};

// Opens the endpoint's pipe, INVALID_HANDLE_VALUE with the outcome and reply.problem otherwise
// (a time-out leaves the problem to the caller).
HANDLE openPipe(const char* endpoint, const std::string& process, std::uint64_t deadline,
                tControlClient::tOutcome& outcome, tControlClient::tReply& reply) {
  // A busy pipe is the one error that leads to another round; each round tries CreateFileA again.
  for (;;) {
    HANDLE pipe =
        CreateFileA(endpoint, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      outcome = tControlClient::kNoEndpoint;
      reply.problem =
          process + " has no control endpoint (is it running, with TVL_CONTROL=on?); searched the pipe " + endpoint;
      return INVALID_HANDLE_VALUE;
    }
    if (error == ERROR_ACCESS_DENIED) {
      outcome = tControlClient::kRefused;
      reply.problem = process + " refused access (only its own user and the administrators may configure it)";
      return INVALID_HANDLE_VALUE;
    }
    if (error != ERROR_PIPE_BUSY) {
      outcome = tControlClient::kFailed;
      reply.problem = std::string("the pipe ") + endpoint + " cannot be opened (error " + std::to_string(error) + ")";
      return INVALID_HANDLE_VALUE;
    }
    // The instance that takes clients serves another one: wait for it, within the time.
    const std::uint64_t current = tWindowsPipeIo::now();
    if (current >= deadline) {
      outcome = tControlClient::kTimeOut;
      return INVALID_HANDLE_VALUE;
    }
    // At least 1 here, which matters because WaitNamedPipeA takes 0 as the pipe's default
    // time-out. With 30 ms left it waits 30, with 5000 left 100. Its result is ignored, since
    // another client may take the free instance first: only the next CreateFileA decides.
    const std::uint64_t left = deadline - current;
    WaitNamedPipeA(endpoint, static_cast<DWORD>(left < 100 ? left : 100));
  }
}

// Opens the pipe of the process and makes sure the process itself serves it: anyone may have made
// a pipe of that name before the process did. INVALID_HANDLE_VALUE, with the outcome and
// reply.problem, otherwise.
HANDLE openChecked(unsigned long processId, std::uint64_t deadline, tControlClient::tOutcome& outcome,
                   tControlClient::tReply& reply) {
  char endpoint[tControlAddress::kMaxPath];
  const std::string process = "process " + std::to_string(processId);
  if (!tControlAddress::endpoint(processId, endpoint, sizeof endpoint)) {
    outcome = tControlClient::kNoEndpoint;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE pipe = openPipe(endpoint, process, deadline, outcome, reply);
  if (pipe == INVALID_HANDLE_VALUE) return pipe;
  ULONG server = 0;
  // Checked before _stream sends a byte, so a pipe served by another process does not get the
  // frame.
  if (!GetNamedPipeServerProcessId(pipe, &server) || server != processId) {
    reply.problem = std::string("the pipe ") + endpoint +
                    (server != 0 ? " is served by process " + std::to_string(server) + ", not by " + process
                                 : std::string(": its serving process cannot be identified")) +
                    ": not connecting";
    CloseHandle(pipe);
    outcome = tControlClient::kUntrusted;
    return INVALID_HANDLE_VALUE;
  }
  return pipe;
}

}  // namespace

// One deadline covers opening, sending the frame and reading the answer; the stream that may
// follow has its own limit. Once the pipe is open, every path runs down to the closing of the
// handles at the end.
tControlClient::tOutcome tControlClient::_stream(unsigned long processId, const std::vector<std::uint8_t>& frame,
                                                 unsigned int timeoutMs, unsigned int streamMs, tReply& reply,
                                                 tReceive receive, void* context) {
  const std::uint64_t deadline = tWindowsPipeIo::now() + timeoutMs;
  tOutcome outcome = kFailed;
  HANDLE pipe = openChecked(processId, deadline, outcome, reply);
  if (pipe == INVALID_HANDLE_VALUE) return _explained(outcome, processId, timeoutMs, reply);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Stays the outcome when the event cannot be made, since nothing is sent or read then.
  outcome = kFailed;
  if (event != nullptr) {
    // The result is not looked at: the endpoint may answer without taking the whole frame, as it
    // does when the length is too large, and a broken pipe shows in the read that follows.
    tWindowsPipeIo::writeFully(pipe, event, nullptr, frame.data(), frame.size(), deadline);
    tConnection connection = {pipe, event, deadline};
    outcome = _readAnswer(
        [](void* at, std::uint8_t* out, std::size_t size) {
          const tConnection& c = *static_cast<const tConnection*>(at);
          return _outcomeOf<tWindowsPipeIo>(tWindowsPipeIo::readFully(c.pipe, c.event, nullptr, out, size, c.deadline));
        },
        &connection, reply);
  }
  if (receive != nullptr && outcome == kAnswered && reply.result == 0) {
    // The stream's time starts after the answer; an end of 0 stands for no limit.
    const std::uint64_t end = streamMs != 0 ? tWindowsPipeIo::now() + streamMs : 0;
    std::uint8_t bytes[4096];
    for (bool going = true; going;) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = event;
      ResetEvent(event);
      DWORD moved = 0;
      // A read done at once signals the event too, so both cases are finished by the wait below.
      // Any other error ends the stream with the outcome still kAnswered.
      if (!ReadFile(pipe, bytes, sizeof bytes, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) break;
      // A read is only cancelled when the stream ends here: bytes it took are not needed then.
      for (;;) {
        const std::uint64_t current = tWindowsPipeIo::now();
        if (end != 0 && current >= end) {
          reply.streamTimeUp = true;
          // CancelIo only asks for the end: the waiting GetOverlappedResult holds on until the
          // system is done with overlapped and bytes, which live on this stack.
          CancelIo(pipe);
          GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
          going = false;
          break;
        }
        // With 250 ms left the wait is 250; with no limit it is 1000, after which the time is
        // looked at again while the same read stays pending.
        const DWORD wait = end != 0 && end - current < 1000 ? static_cast<DWORD>(end - current) : 1000;
        if (WaitForSingleObject(event, wait) != WAIT_OBJECT_0) continue;
        // The order matters: receive sees only the bytes of a successful read, and a false from it
        // ends the stream just as a closed pipe does.
        going = GetOverlappedResult(pipe, &overlapped, &moved, FALSE) && moved > 0 && receive(context, bytes, moved);
        break;
      }
    }
  }
  if (event != nullptr) CloseHandle(event);
  CloseHandle(pipe);
  return _explained(outcome, processId, timeoutMs, reply);
}

std::vector<tControlClient::tListed> tControlClient::list(std::vector<std::string>& problems) {
  std::vector<tListed> ids;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA("\\\\.\\pipe\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // Wine, for one, does not enumerate the pipe namespace.
    problems.push_back("this system does not list its named pipes (error " + std::to_string(GetLastError()) +
                       "); name the process id to inquire, attach or tail");
    return ids;
  }
  // FindFirstFileA has already filled entry, so it is used before the first FindNextFileA. Names
  // that give the id 0 are skipped.
  do {
    const unsigned long id = tControlAddress::processIdOf(entry.cFileName);
    if (id != 0) ids.push_back({id, std::string()});
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return ids;
}

}  // namespace nTOVAL100
