// The control client's part that is the same on every system.
#include "tControlClient.h"

#include "tControlAddress.h"
#include "tControlFrame.h"

namespace nTOVAL100 {

tControlClient::tOutcome tControlClient::request(unsigned long processId, std::uint32_t operation,
                                                 const std::string& target, const std::string& text,
                                                 unsigned int timeoutMs, tReply& reply) {
  // A reused reply must start empty: _explained takes any text in problem as an explanation
  // already given.
  reply = tReply();
  std::vector<std::uint8_t> frame(tControlFrame::requestFrameSize(target.size(), text.size()));
  if (tControlFrame::encodeRequest(operation, target.data(), target.size(), text.data(), text.size(), frame.data(),
                                   frame.size()) == 0) {
    // room is what the payload needs besides the text: four words, 16 bytes, plus the target. With
    // the 10-byte target "user/trace" it is 26, so the text may have kMaxPayload - 26 bytes.
    const std::size_t room = tControlFrame::requestFrameSize(target.size(), 0) - tControlFrame::kLengthSize;
    reply.problem = "the option text has " + std::to_string(text.size()) + " bytes; a request holds at most " +
                    std::to_string(tControlFrame::kMaxPayload - room) + ": nothing was sent";
    return kTooLarge;
  }
  return _exchange(processId, frame, timeoutMs, reply);
}

tControlClient::tOutcome tControlClient::stream(unsigned long processId, std::uint32_t operation,
                                                unsigned int timeoutMs, unsigned int streamMs, tReply& reply,
                                                tReceive receive, void* context) {
  reply = tReply();
  std::vector<std::uint8_t> frame(tControlFrame::requestFrameSize(0, 0));
  if (tControlFrame::encodeRequest(operation, "", 0, "", 0, frame.data(), frame.size()) == 0) return kFailed;
  return _stream(processId, frame, timeoutMs, streamMs, reply, receive, context);
}

tControlClient::tOutcome tControlClient::_exchange(unsigned long processId, const std::vector<std::uint8_t>& frame,
                                                   unsigned int timeoutMs, tReply& reply) {
  return _stream(processId, frame, timeoutMs, 0, reply, nullptr, nullptr);
}

// Reads the length word, then exactly that many bytes, so whatever follows the answer on the
// connection is left unread for the stream. A failed read returns its outcome without a problem
// text, which _explained can add.
tControlClient::tOutcome tControlClient::_readAnswer(tRead read, void* connection, tReply& reply) {
  std::uint8_t lengthBytes[tControlFrame::kLengthSize];
  tOutcome outcome = read(connection, lengthBytes, sizeof lengthBytes);
  if (outcome != kAnswered) return outcome;
  const std::uint32_t length = tControlFrame::readLength(lengthBytes);
  // Checked before the payload is allocated; a 32-bit length could otherwise ask for almost 4 GiB.
  if (length > tControlFrame::kMaxPayload) {
    reply.problem = "the answer announces " + std::to_string(length) + " bytes, more than a frame holds";
    return kFailed;
  }
  std::vector<std::uint8_t> payload(length);
  outcome = read(connection, payload.data(), length);
  if (outcome != kAnswered) return outcome;
  tControlFrame::tAnswer answer;
  if (!tControlFrame::decodeAnswer(payload.data(), length, answer)) {
    // decodeAnswer stores the version before it rejects it, so a foreign one can be named here.
    // Version 0 also stands for a payload too short to hold a version, for example 2 bytes, and is
    // reported as not well-formed.
    reply.problem = answer.version != tControlFrame::kVersion && answer.version != 0
                        ? "the process speaks protocol version " + std::to_string(answer.version) + ", expected " +
                              std::to_string(tControlFrame::kVersion)
                        : std::string("the answer is not well-formed");
    return kFailed;
  }
  // The decoded answer only points into payload, which ends with this method, so text and notes
  // are copied into reply.
  reply.result = answer.result;
  reply.text.assign(answer.text, answer.textLength);
  const std::uint8_t* at = answer.notes;
  std::size_t left = answer.notesLength;
  tControlFrame::tNote note;
  // decodeAnswer has already walked the notes and found that they fill the area exactly, so this
  // loop stops because left is 0 and not at a damaged note.
  while (tControlFrame::nextNote(at, left, note))
    reply.notes.push_back({note.kind, std::string(note.text, note.textLength)});
  // A refusal sent by the process becomes the same outcome as one by the system. Any other result,
  // failures included, is kAnswered, and the caller has to look at reply.result.
  return answer.result == tControlFrame::kRefused ? kRefused : kAnswered;
}

tControlClient::tOutcome tControlClient::_explained(tOutcome outcome, unsigned long processId, unsigned int timeoutMs,
                                                    tReply& reply) {
  // A more exact problem set earlier wins. Outcomes other than kTimeOut and kFailed get no text
  // here.
  if (!reply.problem.empty()) return outcome;
  const std::string process = "process " + std::to_string(processId);
  if (outcome == kTimeOut) reply.problem = process + " did not answer within " + std::to_string(timeoutMs) + " ms";
  if (outcome == kFailed) reply.problem = "the connection to " + process + " broke off";
  return outcome;
}

}  // namespace nTOVAL100
