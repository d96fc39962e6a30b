// The wire format of the control endpoint, shared by the library (which serves requests) and the
// tovalu command (which sends them). One frame is a 32-bit little-endian payload length followed
// by that many payload bytes, at most kMaxPayload. Every payload starts with the protocol version.
//
//   request payload: u32 version, u32 operation, u32 target length, target bytes,
//                    u32 text length, text bytes (nothing may follow)
//   answer payload:  u32 version, i32 result, u32 text length, text bytes, u32 note count,
//                    per note: u32 kind, u32 text length, text bytes (nothing may follow)
//
// The notes are what a configure, push or pop said: the findings of its text and the messages of
// the configuration it changed. Version 1 answers ended with the text.
//
// Decoding never trusts a length: every field is checked against the bytes that remain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tControlFrame {
 public:
  static constexpr std::uint32_t kVersion = 2;
  // The earlier version, whose answers have no notes: a request of it is still answered (with
  // kUnsupportedVersion) in a form its clients read.
  static constexpr std::uint32_t kFirstVersion = 1;
  static constexpr std::size_t kLengthSize = 4;
  // Largest payload either side accepts (64 KiB).
  static constexpr std::uint32_t kMaxPayload = 64u * 1024u;
  // Largest target name ("kernel/assert" is the longest served one).
  static constexpr std::uint32_t kMaxTarget = 64;
  // Bytes of an answer payload before its text.
  static constexpr std::uint32_t kAnswerHeader = 12;
  // Bytes of an answer payload besides its text and notes (the header and the note count).
  static constexpr std::uint32_t kAnswerFixed = kAnswerHeader + 4;
  // Longest text an answer can carry.
  static constexpr std::uint32_t kMaxAnswerText = kMaxPayload - kAnswerFixed;
  // Bytes of a note besides its text.
  static constexpr std::uint32_t kNoteHeader = 8;

  enum tOperation : std::uint32_t {
    kConfigure = 1,  // apply the text to the target
    kInquire = 2,    // answer the target's configuration text
    kPush = 3,       // save the target's configuration
    kPop = 4,        // restore the target's last saved configuration
    kIdentify = 5,   // answer the program name of the process (no target)
    kTail = 6,       // answer, then stream the trace's lines until either side ends (no target)
  };

  // Results carried by an answer (0 success, negative failure, positive warning).
  enum tResult : std::int32_t {
    kOk = 0,
    kTextCut = 1,              // the inquire text was longer than an answer holds and was cut
    kMalformed = -1,           // the request's fields do not add up
    kUnsupportedVersion = -2,  // the request's version is not this endpoint's
    kUnknownOperation = -3,
    kUnknownTarget = -4,  // not one of user/trace, user/assert, kernel/trace, kernel/assert
    kRefused = -5,        // the peer is not allowed to configure this process
    kTooLarge = -6,       // the announced payload exceeds kMaxPayload
    kNoInstance = -7,     // the configuration API gave no handle for the target
    kTimeOut = -8,        // the request did not arrive within the connection's time
    kNoMemory = -9,       // the process could not allocate what the request needs
    kTooManyTails = -20,  // as many tails as the process serves are attached already
  };

  // What a note of an answer is.
  enum tNoteKind : std::uint32_t {
    kFinding = 1,         // something the text asked for is ignored or not taken as written
    kMessage = 2,         // what the configuration did (a destination switch)
    kFailureMessage = 3,  // what the configuration could not do (a destination not opened)
  };

  // A decoded request; target and text point into the payload that was decoded.
  struct tRequest {
    std::uint32_t version;
    std::uint32_t operation;
    const char* target;
    std::uint32_t targetLength;
    const char* text;
    std::uint32_t textLength;
  };

  // A decoded answer; text and notes point into the payload that was decoded. version is filled
  // in even when the answer is refused for its version.
  struct tAnswer {
    std::uint32_t version;
    std::int32_t result;
    const char* text;
    std::uint32_t textLength;
    std::uint32_t noteCount;
    const std::uint8_t* notes;  // the encoded notes, checked by decodeAnswer
    std::size_t notesLength;
  };
  struct tNote {
    std::uint32_t kind;
    const char* text;
    std::uint32_t textLength;
  };

  // Payload length announced by the first kLengthSize bytes of a frame.
  static std::uint32_t readLength(const std::uint8_t* bytes);
  static void writeLength(std::uint8_t* bytes, std::uint32_t length);

  // Size of the whole frame (length word included) of a request with these fields.
  static std::size_t requestFrameSize(std::size_t targetLength, std::size_t textLength);
  // Writes a request frame into out (room bytes). Returns the frame size, or 0 when the fields
  // exceed the bounds or the room.
  static std::size_t encodeRequest(std::uint32_t operation, const char* target, std::size_t targetLength,
                                   const char* text, std::size_t textLength, std::uint8_t* out, std::size_t room);
  // Decodes a request payload (without its length word). Returns kOk or why it cannot be served:
  // kMalformed, kTooLarge, kUnsupportedVersion (the version field is still filled in then).
  static tResult decodeRequest(const std::uint8_t* payload, std::size_t length, tRequest& request);

  // Writes an answer frame without notes; a text longer than kMaxAnswerText is cut there.
  // Returns the frame size, or 0 when room is too small. version kFirstVersion writes the
  // earlier layout (for the refusal of an earlier client's request).
  static std::size_t encodeAnswer(std::int32_t result, const char* text, std::size_t textLength, std::uint8_t* out,
                                  std::size_t room, std::uint32_t version = kVersion);
  // Writes an answer frame with no text whose noteCount notes (notesLength bytes, each as
  // writeNote wrote it) are already in place at kNotesOffset of out. Returns the frame size.
  static std::size_t encodeNotedAnswer(std::int32_t result, std::uint32_t noteCount, std::size_t notesLength,
                                       std::uint8_t* out);
  // Where the notes of an answer without text begin inside its frame.
  static constexpr std::size_t kNotesOffset = kLengthSize + kAnswerFixed;
  // Writes one note at out (room bytes); returns its size, or 0 when it does not fit.
  static std::size_t writeNote(std::uint32_t kind, const char* text, std::size_t textLength, std::uint8_t* out,
                               std::size_t room);
  // Decodes an answer payload (without its length word); false when it is not a well-formed
  // answer of this version (answer.version then tells the version it has, when it has one).
  static bool decodeAnswer(const std::uint8_t* payload, std::size_t length, tAnswer& answer);
  // The next note of a decoded answer: at and left start as answer.notes and notesLength.
  static bool nextNote(const std::uint8_t*& at, std::size_t& left, tNote& note);

  // Short English text of a result, for the command's messages.
  static const char* describe(std::int32_t result);
};

}  // namespace nTOVAL100
