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

  // Process ids of the current user's endpoints. On POSIX systems the socket files of processes
  // that no longer serve them are removed on the way.
  static std::vector<unsigned long> list();

 private:
  // The system's part: connects to the endpoint of that name, sends the frame and takes the answer.
  static tOutcome _exchange(const char* endpoint, const std::vector<std::uint8_t>& frame, unsigned int timeoutMs,
                            tReply& reply);
  // Reads and checks the answer through a system's read of exactly size bytes (kAnswered when
  // they were read).
  using tRead = tOutcome (*)(void* connection, std::uint8_t* out, std::size_t size);
  static tOutcome _readAnswer(tRead read, void* connection, tReply& reply);
};

}  // namespace nTOVAL100
