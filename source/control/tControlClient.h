// The client side of the control endpoint, used by the tovalu command: one request to one
// process, bounded by a time-out, and the list of the current user's endpoints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tControlClient {
 public:
  enum tOutcome {
    kAnswered,    // the process answered; see result
    kNoEndpoint,  // the process has no endpoint (or does not exist)
    kRefused,     // the system or the process refused the connection
    kTimeOut,     // no answer in time
    kFailed,      // the connection broke or the answer was not well-formed
  };

  struct tReply {
    std::int32_t result = 0;  // tControlFrame result of an answer
    std::string text;         // its text
  };

  // Sends one request (tControlFrame operation, target and text) to the endpoint of processId
  // and waits up to timeoutMs for the answer.
  static tOutcome request(unsigned long processId, std::uint32_t operation, const std::string& target,
                          const std::string& text, unsigned int timeoutMs, tReply& reply);

  // Takes bytes of a stream that follows an answer; false ends the stream.
  using tReceive = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);
  // Sends one request (no target, no text) and, when it is answered with kOk, hands the bytes that
  // follow to receive as they arrive, until the process closes the connection, receive returns
  // false or streamMs pass (0: no limit). timeoutMs bounds the wait for the answer. kAnswered
  // once an answer came (see result).
  static tOutcome stream(unsigned long processId, std::uint32_t operation, unsigned int timeoutMs,
                         unsigned int streamMs, tReply& reply, tReceive receive, void* context);

  // Process ids of the current user's endpoints. On POSIX systems the socket files of processes
  // that no longer serve them are removed on the way.
  static std::vector<unsigned long> list();

 private:
  // Connects to the endpoint of that name, sends the frame and takes the answer (a _stream without
  // a stream).
  static tOutcome _exchange(const char* endpoint, const std::vector<std::uint8_t>& frame, unsigned int timeoutMs,
                            tReply& reply);
  // The same for a request followed by a stream (receive null: none, as for _exchange).
  static tOutcome _stream(const char* endpoint, const std::vector<std::uint8_t>& frame, unsigned int timeoutMs,
                          unsigned int streamMs, tReply& reply, tReceive receive, void* context);
  // Reads and checks the answer through a system's read of exactly size bytes (kAnswered when
  // they were read).
  using tRead = tOutcome (*)(void* connection, std::uint8_t* out, std::size_t size);
  static tOutcome _readAnswer(tRead read, void* connection, tReply& reply);
};

}  // namespace nTOVAL100
