// The client side of the control endpoint, used by the tovalu command: one request to one
// process, bounded by a time-out, and the list of the endpoints the caller may reach. Before it
// sends anything the client makes sure that it talks to the process asked and to nobody else: on
// POSIX systems the endpoint's folder and socket must belong to the process's user (with no
// access for others) and the peer of the connection must be that process; on Windows the pipe's
// server must be that process.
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
    kRefused,     // the system or the process refused the connection, or the process is another user's
    kTimeOut,     // no answer in time
    kFailed,      // the connection broke or the answer was not well-formed
    kUntrusted,   // the endpoint found is not certainly the process's own: nothing was sent
    kTooLarge,    // the request does not fit into a frame: nothing was sent
  };

  struct tNote {
    std::uint32_t kind;  // tControlFrame::tNoteKind
    std::string text;
  };

  struct tReply {
    std::int32_t result = 0;    // tControlFrame result of an answer
    std::string text;           // its text
    std::vector<tNote> notes;   // what a configure, push or pop said
    std::string problem;        // for any other outcome: what went wrong, in words (one line)
    bool streamTimeUp = false;  // a stream that follows the answer ended because its time was up
  };

  // Sends one request (tControlFrame operation, target and text) to the endpoint of processId
  // and waits up to timeoutMs for the answer.
  static tOutcome request(unsigned long processId, std::uint32_t operation, const std::string& target,
                          const std::string& text, unsigned int timeoutMs, tReply& reply);

  // Takes bytes of a stream that follows an answer; false ends the stream.
  using tReceive = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);
  // Sends one request (no target, no text) to the endpoint of processId, checked as for request,
  // and, when it is answered with kOk, hands the bytes that follow to receive as they arrive,
  // until the process closes the connection, receive returns false or streamMs pass (0: no
  // limit). timeoutMs bounds the wait for the answer. kAnswered once an answer came (see result).
  static tOutcome stream(unsigned long processId, std::uint32_t operation, unsigned int timeoutMs,
                         unsigned int streamMs, tReply& reply, tReceive receive, void* context);

  struct tListed {
    unsigned long processId;
    std::string user;  // the user the endpoint belongs to ("root", a name or a number; empty: unknown)
  };
  // The endpoints the caller may reach: its own, and every user's for root. On POSIX systems the
  // socket files of processes that no longer serve them are removed on the way, only in folders
  // that pass the same checks as a request. problems receives what was not listed and why.
  static std::vector<tListed> list(std::vector<std::string>& problems);

 private:
  // Sends the frame to the endpoint of the process and takes the answer (a _stream without a
  // stream).
  static tOutcome _exchange(unsigned long processId, const std::vector<std::uint8_t>& frame, unsigned int timeoutMs,
                            tReply& reply);
  // The system's part: finds and checks the endpoint of the process, sends the frame, takes the
  // answer and then the stream that follows it (receive null: none, as for _exchange).
  static tOutcome _stream(unsigned long processId, const std::vector<std::uint8_t>& frame, unsigned int timeoutMs,
                          unsigned int streamMs, tReply& reply, tReceive receive, void* context);
  // Reads and checks the answer through a system's read of exactly size bytes (kAnswered when
  // they were read).
  using tRead = tOutcome (*)(void* connection, std::uint8_t* out, std::size_t size);
  static tOutcome _readAnswer(tRead read, void* connection, tReply& reply);
  // The outcome of a system's read of exactly so many bytes (tIo::tResult: kDone, kEnded, kLate).
  template <typename tIo>
  static tOutcome _outcomeOf(typename tIo::tResult result) {
    return result == tIo::kDone ? kAnswered : result == tIo::kLate ? kTimeOut : kFailed;
  }
  // Says why a request got no answer in time or lost its connection, where the system's part has
  // not said it; returns outcome.
  static tOutcome _explained(tOutcome outcome, unsigned long processId, unsigned int timeoutMs, tReply& reply);
};

}  // namespace nTOVAL100
