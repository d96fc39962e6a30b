/*
 * Turns the chunks taken from a trace tap's buffer into wire records and holds them in one fixed
 * array until the caller has sent them. The caller repeats fill, sends from pending and reports
 * progress with sent; finish comes once, last, because it uses up the room that fill keeps free.
 * The static decode reads the same records back on the receiving side.
 */
#include "tTailStream.h"

#include <cstring>
#include <new>

#include "../platform/moxMemory.h"
#include "../trace/tTailBuffer.h"
#include "../trace/tTraceTap.h"
#include "tControlFrame.h"

namespace nTOVAL100 {

constexpr std::size_t tTailStream::kRecordHeader;
constexpr std::uint32_t tTailStream::kMaxText;
constexpr std::size_t tTailStream::kRoom;

static_assert(tTailStream::kMaxText >= tTailBuffer::kMaxChunk, "a text record holds a whole chunk");

namespace {
// Room kept for the drop count and the end record that finish adds.
constexpr std::size_t kFinishRoom = 2 * tTailStream::kRecordHeader;
}  // namespace

tTailStream::tDecoded tTailStream::decode(const std::uint8_t* bytes, std::size_t size, tRecord& record,
                                          std::size_t& used) {
  if (size < kRecordHeader) return kIncomplete;
  record.kind = tControlFrame::readLength(bytes);
  record.value = tControlFrame::readLength(bytes + 4);
  record.text = reinterpret_cast<const char*>(bytes + kRecordHeader);
  // An unknown kind or an oversized length is refused at once, so a reader never waits for bytes
  // of a record it could not accept.
  if (record.kind < kText || record.kind > kEnd) return kMalformed;
  used = kRecordHeader;
  if (record.kind == kText) {
    if (record.value > kMaxText) return kMalformed;
    // With value 5 and 12 bytes present, 4 < 5 asks for more; with 13 bytes used becomes 13.
    if (size - kRecordHeader < record.value) return kIncomplete;
    used += record.value;
  }
  return kRecord;
}

bool tTailStream::isRequest(const std::uint8_t* payload, std::size_t length) {
  tControlFrame::tRequest request;
  return tControlFrame::decodeRequest(payload, length, request) == tControlFrame::kOk &&
         request.operation == tControlFrame::kTail;
}

tTailStream* tTailStream::open(tTraceTap& tap) {
  // Memory comes before the attach, so a failed allocation leaves no attached buffer to undo.
  void* memory = _memNewUsingCRT(sizeof(tTailStream), 0, nullptr);
  if (memory == nullptr) return nullptr;
  tTailBuffer* const buffer = tap.attach();
  if (buffer == nullptr) {
    _memDelete(memory);
    return nullptr;
  }
  return new (memory) tTailStream(tap, *buffer);
}

void tTailStream::close(tTailStream* stream) {
  if (stream == nullptr) return;
  stream->_tap.detach(&stream->_buffer);
  stream->~tTailStream();
  _memDelete(stream);
}

// Checks no room itself: fill and finish must have made sure the record fits.
void tTailStream::_put(std::uint32_t kind, std::uint32_t value, const char* text) {
  tControlFrame::writeLength(_out + _end, kind);
  tControlFrame::writeLength(_out + _end + 4, value);
  _end += kRecordHeader;
  if (kind == kText && value > 0) {
    std::memcpy(_out + _end, text, value);
    _end += value;
  }
}

void tTailStream::fill() {
  if (_begin == _end) {
    _begin = _end = 0;
  } else if (_begin > 0) {
    std::memmove(_out, _out + _begin, _end - _begin);
    _end -= _begin;
    _begin = 0;
  }
  tTailBuffer::tChunk chunk;
  // Room is tested before take, so no chunk is taken that cannot be stored. The test needs 16 +
  // 255 + 16 = 287 bytes; the largest step writes 271, which leaves finish its 16.
  while (_room() >= 2 * kRecordHeader + kMaxText + kFinishRoom && _buffer.take(chunk)) {
    if (chunk.droppedBefore != 0) _put(kDropped, chunk.droppedBefore, nullptr);
    _put(kText, chunk.length, chunk.text);
  }
}

void tTailStream::finish() {
  fill();
  // What did not fit is lost with the tail.
  std::uint32_t dropped = _buffer.takeDropped();
  tTailBuffer::tChunk chunk;
  while (_buffer.take(chunk)) dropped += chunk.droppedBefore + 1;
  if (dropped != 0) _put(kDropped, dropped, nullptr);
  _put(kEnd, 0, nullptr);
}

}  // namespace nTOVAL100
