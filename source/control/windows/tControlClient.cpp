// The control client on Windows.
#include "../tControlClient.h"

#include <windows.h>

#include <string>

#include "../tControlAddress.h"
#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

namespace {

tControlClient::tOutcome outcomeOf(tWindowsPipeIo::tResult result) {
  return result == tWindowsPipeIo::kDone   ? tControlClient::kAnswered
         : result == tWindowsPipeIo::kLate ? tControlClient::kTimeOut
                                           : tControlClient::kFailed;
}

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

tControlClient::tOutcome tControlClient::_exchange(unsigned long processId, const std::vector<std::uint8_t>& frame,
                                                   unsigned int timeoutMs, tReply& reply) {
  char endpoint[tControlAddress::kMaxPath];
  const std::string process = "process " + std::to_string(processId);
  if (!tControlAddress::endpoint(processId, endpoint, sizeof endpoint)) return kNoEndpoint;
  const std::uint64_t deadline = tWindowsPipeIo::now() + timeoutMs;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (;;) {
    pipe = CreateFileA(endpoint, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      reply.problem = process + " has no control endpoint (is it running, with TVL_CONTROL=on?); searched the pipe " +
                      endpoint;
      return kNoEndpoint;
    }
    if (error == ERROR_ACCESS_DENIED) {
      reply.problem = process + " refused access (only its own user and the administrators may configure it)";
      return kRefused;
    }
    if (error != ERROR_PIPE_BUSY) {
      reply.problem = std::string("the pipe ") + endpoint + " cannot be opened (error " + std::to_string(error) + ")";
      return kFailed;
    }
    // The one instance serves another client: wait for it, within the time.
    const std::uint64_t current = tWindowsPipeIo::now();
    if (current >= deadline) {
      reply.problem = process + " did not answer within " + std::to_string(timeoutMs) + " ms";
      return kTimeOut;
    }
    const std::uint64_t left = deadline - current;
    WaitNamedPipeA(endpoint, static_cast<DWORD>(left < 100 ? left : 100));
  }
  // Anyone may have made a pipe of that name before the process did: only the process itself is
  // spoken to.
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe, &server) || server != processId) {
    reply.problem = std::string("the pipe ") + endpoint +
                    (server != 0 ? " is served by process " + std::to_string(server) + ", not by " + process
                                 : std::string(": its serving process cannot be identified")) +
                    ": not connecting";
    CloseHandle(pipe);
    return kUntrusted;
  }
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  tOutcome outcome = kFailed;
  if (event != nullptr) {
    tWindowsPipeIo::writeFully(pipe, event, nullptr, frame.data(), frame.size(), deadline);
    tConnection connection = {pipe, event, deadline};
    outcome = _readAnswer(&readConnection, &connection, reply);
    CloseHandle(event);
  }
  CloseHandle(pipe);
  if (outcome == kTimeOut && reply.problem.empty())
    reply.problem = process + " did not answer within " + std::to_string(timeoutMs) + " ms";
  if (outcome == kFailed && reply.problem.empty()) reply.problem = "the connection to " + process + " broke off";
  return outcome;
}

std::vector<tControlClient::tListed> tControlClient::list(std::vector<std::string>& problems) {
  std::vector<tListed> ids;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA("\\\\.\\pipe\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // Wine, for one, does not enumerate the pipe namespace.
    problems.push_back("this system does not list its named pipes (error " + std::to_string(GetLastError()) +
                       "); name the process id to inquire or attach");
    return ids;
  }
  do {
    const unsigned long id = tControlAddress::processIdOf(entry.cFileName);
    if (id != 0) ids.push_back({id, std::string()});
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return ids;
}

}  // namespace nTOVAL100
