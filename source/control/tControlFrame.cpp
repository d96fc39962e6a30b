/*
 * Builds and takes apart the length-prefixed messages of the control protocol, in which numbers
 * are 32-bit little-endian words and a text is a length word followed by its bytes without a
 * terminator. The encoders write into the caller's buffer through putWord and putText. The
 * decoders get the payload without its leading length word and walk it with tCursor, which checks
 * each step against the bytes left. What they return points into that payload, so it must outlive
 * the decoded request, answer or note. Nothing is allocated and no state is kept between calls.
 */
#include "tControlFrame.h"

#include <cstring>

namespace nTOVAL100 {

namespace {

// A reader over a byte range that refuses to step past its end.
class tCursor {
 public:
  tCursor(const std::uint8_t* bytes, std::size_t length) : _bytes(bytes), _left(length) {}

  // On false the position is unchanged and value is not written.
  bool word(std::uint32_t& value) {
    if (_left < 4) return false;
    value = tControlFrame::readLength(_bytes);
    _bytes += 4;
    _left -= 4;
    return true;
  }
  // The length is compared with what is left after its own word: with 10 bytes left and a length
  // of 7, only 6 remain and the text is refused. A refusal may leave the cursor behind the length
  // word, so the caller has to give up the whole decode.
  bool text(std::uint32_t limit, const char*& text, std::uint32_t& length) {
    if (!word(length) || length > limit || length > _left) return false;
    text = reinterpret_cast<const char*>(_bytes);
    _bytes += length;
    _left -= length;
    return true;
  }
  std::size_t left() const { return _left; }

 private:
  const std::uint8_t* _bytes;
  std::size_t _left;
};

// Returns the position behind the word so that calls can be chained. Neither this nor putText
// checks for room; the caller has to do so before the first write.
std::uint8_t* putWord(std::uint8_t* out, std::uint32_t value) {
  tControlFrame::writeLength(out, value);
  return out + 4;
}

std::uint8_t* putText(std::uint8_t* out, const char* text, std::size_t length) {
  out = putWord(out, static_cast<std::uint32_t>(length));
  // An empty text may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (length > 0) std::memcpy(out, text, length);
  return out + length;
}

}  // namespace

// Before C++17 a static constexpr member needs this definition outside the class as soon as it is
// bound to a reference or its address is taken.
constexpr std::uint32_t tControlFrame::kVersion;
constexpr std::uint32_t tControlFrame::kFirstVersion;
constexpr std::uint32_t tControlFrame::kAnswerFixed;
constexpr std::uint32_t tControlFrame::kNoteHeader;
constexpr std::size_t tControlFrame::kNotesOffset;
constexpr std::size_t tControlFrame::kLengthSize;
constexpr std::uint32_t tControlFrame::kMaxPayload;
constexpr std::uint32_t tControlFrame::kMaxTarget;
constexpr std::uint32_t tControlFrame::kAnswerHeader;
constexpr std::uint32_t tControlFrame::kMaxAnswerText;

std::uint32_t tControlFrame::readLength(const std::uint8_t* bytes) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 128 or more
  // would be shifted into the sign bit. The bytes 44, 1, 0, 0 give 44 + 256 = 300 on any machine.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void tControlFrame::writeLength(std::uint8_t* bytes, std::uint32_t length) {
  bytes[0] = static_cast<std::uint8_t>(length);
  bytes[1] = static_cast<std::uint8_t>(length >> 8);
  bytes[2] = static_cast<std::uint8_t>(length >> 16);
  bytes[3] = static_cast<std::uint8_t>(length >> 24);
}

std::size_t tControlFrame::requestFrameSize(std::size_t targetLength, std::size_t textLength) {
  // The 16 bytes are four words: version, operation and the lengths of the two texts. A 10-byte
  // target and a 5-byte text make a payload of 31 bytes.
  return kLengthSize + 16 + targetLength + textLength;
}

std::size_t tControlFrame::encodeRequest(std::uint32_t operation, const char* target, std::size_t targetLength,
                                         const char* text, std::size_t textLength, std::uint8_t* out,
                                         std::size_t room) {
  // Each length is limited on its own first, so that the sum below cannot wrap around and pass as
  // small.
  if (targetLength > kMaxTarget || textLength > kMaxPayload) return 0;
  const std::size_t size = requestFrameSize(targetLength, textLength);
  // The last check before writing: a return of 0 leaves out untouched.
  if (size - kLengthSize > kMaxPayload || size > room) return 0;
  std::uint8_t* at = putWord(out, static_cast<std::uint32_t>(size - kLengthSize));
  at = putWord(at, kVersion);
  at = putWord(at, operation);
  at = putText(at, target, targetLength);
  putText(at, text, textLength);
  return size;
}

tControlFrame::tResult tControlFrame::decodeRequest(const std::uint8_t* payload, std::size_t length,
                                                    tRequest& request) {
  // Cleared first, so that after an early return the fields not reached are zero or null.
  request = tRequest{0, 0, nullptr, 0, nullptr, 0};
  if (length > kMaxPayload) return kTooLarge;
  tCursor cursor(payload, length);
  if (!cursor.word(request.version)) return kMalformed;
  // Tested before anything else is read, since the layout behind the version word is known for
  // kVersion only. request.version keeps the foreign number for the caller.
  if (request.version != kVersion) return kUnsupportedVersion;
  if (!cursor.word(request.operation)) return kMalformed;
  if (!cursor.text(kMaxTarget, request.target, request.targetLength)) return kMalformed;
  if (!cursor.text(kMaxPayload, request.text, request.textLength)) return kMalformed;
  // The two lengths must account for the whole payload; trailing bytes make the request malformed.
  if (cursor.left() != 0) return kMalformed;
  // Both texts reach the configuration API as C strings: an embedded NUL would cut them silently.
  if (std::memchr(request.target, '\0', request.targetLength) != nullptr ||
      std::memchr(request.text, '\0', request.textLength) != nullptr)
    return kMalformed;
  return kOk;
}

// A text too long for a frame is cut without notice, while a buffer too small for the resulting
// frame gives 0 with nothing written. A version other than kFirstVersion is answered in the
// kVersion layout.
std::size_t tControlFrame::encodeAnswer(std::int32_t result, const char* text, std::size_t textLength,
                                        std::uint8_t* out, std::size_t room, std::uint32_t version) {
  const bool first = version == kFirstVersion;
  // The first version's answer has three words before the text, version, result and text length;
  // the current one adds a note count behind the text.
  const std::size_t fixed = first ? kAnswerHeader : kAnswerFixed;
  if (textLength > kMaxPayload - fixed) textLength = kMaxPayload - fixed;
  const std::size_t size = kLengthSize + fixed + textLength;
  if (size > room) return 0;
  std::uint8_t* at = putWord(out, static_cast<std::uint32_t>(size - kLengthSize));
  at = putWord(at, first ? kFirstVersion : kVersion);
  at = putWord(at, static_cast<std::uint32_t>(result));
  at = putText(at, text, textLength);
  if (!first) putWord(at, 0);
  return size;
}

// Writes only the words in front of the notes, with an empty text; the notes themselves belong at
// out + kNotesOffset, as writeNote lays them out. No size is checked here, so the caller must have
// kept the notes within the buffer and within kMaxPayload.
std::size_t tControlFrame::encodeNotedAnswer(std::int32_t result, std::uint32_t noteCount, std::size_t notesLength,
                                             std::uint8_t* out) {
  std::uint8_t* at = putWord(out, static_cast<std::uint32_t>(kAnswerFixed + notesLength));
  at = putWord(at, kVersion);
  at = putWord(at, static_cast<std::uint32_t>(result));
  at = putWord(at, 0);
  putWord(at, noteCount);
  return kNotesOffset + notesLength;
}

std::size_t tControlFrame::writeNote(std::uint32_t kind, const char* text, std::size_t textLength, std::uint8_t* out,
                                     std::size_t room) {
  // The header is compared first because room - kNoteHeader is unsigned and would wrap to a huge
  // value for a smaller room. On 0 nothing was written, so the notes before it stay intact.
  if (room < kNoteHeader || textLength > room - kNoteHeader) return 0;
  putText(putWord(out, kind), text, textLength);
  return kNoteHeader + textLength;
}

bool tControlFrame::decodeAnswer(const std::uint8_t* payload, std::size_t length, tAnswer& answer) {
  answer = tAnswer{0, 0, nullptr, 0, 0, nullptr, 0};
  if (length > kMaxPayload) return false;
  tCursor cursor(payload, length);
  std::uint32_t result = 0;
  // answer.version is filled in even when it is the reason for failing, which lets the caller tell
  // a foreign version from a damaged answer.
  if (!cursor.word(answer.version) || answer.version != kVersion || !cursor.word(result)) return false;
  if (!cursor.text(kMaxAnswerText, answer.text, answer.textLength) || !cursor.word(answer.noteCount)) return false;
  // What the cursor has consumed is the offset of the notes. In a payload of 40 bytes with a
  // 7-byte text, 4 + 4 + 4 + 7 + 4 = 23 are consumed and 17 are left for notes.
  answer.notes = payload + (length - cursor.left());
  answer.notesLength = cursor.left();
  // Every note lies inside the payload and they fill it exactly.
  const std::uint8_t* at = answer.notes;
  std::size_t left = answer.notesLength;
  tNote note;
  // A dry run that keeps no note. An exaggerated noteCount costs little, as the first note that
  // does not fit ends the loop.
  for (std::uint32_t i = 0; i < answer.noteCount; ++i) {
    if (!nextNote(at, left, note)) return false;
  }
  if (left != 0) return false;
  answer.result = static_cast<std::int32_t>(result);
  return true;
}

// Moves at and left past one note, and only on success. False means either the end of the notes or
// a damaged one; a caller who needs the difference looks at left, as decodeAnswer does.
bool tControlFrame::nextNote(const std::uint8_t*& at, std::size_t& left, tNote& note) {
  tCursor cursor(at, left);
  if (!cursor.word(note.kind) || !cursor.text(kMaxPayload, note.text, note.textLength)) return false;
  // Must come before left is updated, since the difference is the size of the note: with 30 bytes
  // left and a 5-byte text, at moves by 4 + 4 + 5 = 13 and left becomes 17.
  at += left - cursor.left();
  left = cursor.left();
  return true;
}

// The result is a string literal, so the caller never frees it. The code may come from another
// process, hence the default for numbers not listed.
const char* tControlFrame::describe(std::int32_t result) {
  switch (result) {
    case kOk: return "done";
    case kTextCut: return "the answer was cut to fit a frame";
    case kMalformed: return "the request was malformed";
    case kUnsupportedVersion: return "the process speaks another protocol version";
    case kUnknownOperation: return "the process does not know the operation";
    case kUnknownTarget: return "unknown target (use user/trace, user/assert, kernel/trace or kernel/assert)";
    case kRefused: return "access refused";
    case kTooLarge: return "the request is larger than 64 KiB";
    case kNoInstance: return "the process has no instance of the target";
    case kTimeOut: return "the request did not arrive in time";
    case kNoMemory: return "the process is out of memory";
    case kTooManyTails: return "the process serves no more tails at the moment";
    default: return "unknown result";
  }
}

}  // namespace nTOVAL100
