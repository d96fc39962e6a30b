// The control client on Windows.
#include "../tControlClient.h"

#include <windows.h>

#include "../tControlAddress.h"
#include "../tControlFrame.h"
#include "tWindowsPipeIo.h"

namespace nTOVAL100 {

namespace {

tControlClient::tOutcome outcomeOf(tWindowsPipeIo::tResult result) {
  return result == tWindowsPipeIo::kDone   ? tControlClient::kAnswered
         : result == tWindowsPipeIo::kLate ? tControlClient::kTimeOut
                                           : tControlClient::kFailed;
}

tControlClient::tOutcome exchange(HANDLE pipe, HANDLE event, const std::vector<std::uint8_t>& frame,
                                  std::uint64_t deadline, tControlClient::tReply& reply) {
  tWindowsPipeIo::writeFully(pipe, event, nullptr, frame.data(), frame.size(), deadline);
  std::uint8_t lengthBytes[tControlFrame::kLengthSize];
  tControlClient::tOutcome outcome =
      outcomeOf(tWindowsPipeIo::readFully(pipe, event, nullptr, lengthBytes, sizeof lengthBytes, deadline));
  if (outcome != tControlClient::kAnswered) return outcome;
  const std::uint32_t length = tControlFrame::readLength(lengthBytes);
  if (length > tControlFrame::kMaxPayload) return tControlClient::kFailed;
  std::vector<std::uint8_t> payload(length);
  outcome = outcomeOf(tWindowsPipeIo::readFully(pipe, event, nullptr, payload.data(), length, deadline));
  if (outcome != tControlClient::kAnswered) return outcome;
  tControlFrame::tAnswer answer;
  if (!tControlFrame::decodeAnswer(payload.data(), length, answer)) return tControlClient::kFailed;
  reply.result = answer.result;
  reply.text.assign(answer.text, answer.textLength);
  return answer.result == tControlFrame::kRefused ? tControlClient::kRefused : tControlClient::kAnswered;
}

}  // namespace

tControlClient::tOutcome tControlClient::request(unsigned long processId, std::uint32_t operation,
                                                 const std::string& target, const std::string& text,
                                                 unsigned int timeoutMs, tReply& reply) {
  reply = tReply();
  std::vector<std::uint8_t> frame(tControlFrame::requestFrameSize(target.size(), text.size()));
  if (tControlFrame::encodeRequest(operation, target.data(), target.size(), text.data(), text.size(), frame.data(),
                                   frame.size()) == 0)
    return kFailed;
  char name[tControlAddress::kMaxPath];
  if (!tControlAddress::endpoint(processId, name, sizeof name)) return kNoEndpoint;
  const std::uint64_t deadline = tWindowsPipeIo::now() + timeoutMs;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (;;) {
    pipe = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return kNoEndpoint;
    if (error == ERROR_ACCESS_DENIED) return kRefused;
    if (error != ERROR_PIPE_BUSY) return kFailed;
    // The one instance serves another client: wait for it, within the time.
    const std::uint64_t current = tWindowsPipeIo::now();
    if (current >= deadline) return kTimeOut;
    const std::uint64_t left = deadline - current;
    WaitNamedPipeA(name, static_cast<DWORD>(left < 100 ? left : 100));
  }
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  tOutcome outcome = kFailed;
  if (event != nullptr) {
    outcome = exchange(pipe, event, frame, deadline, reply);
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
    if (id != 0) ids.push_back(id);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return ids;
}

}  // namespace nTOVAL100
