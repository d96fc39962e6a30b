// One tail on the endpoint's side: the lines the trace copied into the tail's buffer, turned into
// the records that follow the answer to a tail request, waiting to be sent. The endpoint's
// serving thread fills and sends it; the tracing threads never wait for it (when the client reads
// too slowly, its buffer fills and lines are dropped and counted).
//
//   record: u32 kind, u32 value, then for a text record value bytes of trace text
//   kinds:  kText (value: length, at most kMaxText), kDropped (value: lines dropped here),
//           kEnd (value 0: the process closes the tail, nothing follows)
//
// Little-endian, as the frames are. A reader checks every record against kMaxText.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class tTailBuffer;
class tTraceTap;

class TOVALU_API tTailStream {
 public:
  enum tKind : std::uint32_t { kText = 1, kDropped = 2, kEnd = 3 };
  static constexpr std::size_t kRecordHeader = 8;
  static constexpr std::uint32_t kMaxText = 255;
  // Bytes that wait to be sent, at most.
  static constexpr std::size_t kRoom = 16 * 1024;

  // A decoded record; text points into the bytes decoded.
  struct tRecord {
    std::uint32_t kind;
    std::uint32_t value;
    const char* text;
  };
  enum tDecoded { kRecord, kIncomplete, kMalformed };
  // Decodes the record at the front of bytes; on kRecord, used is its size.
  static tDecoded decode(const std::uint8_t* bytes, std::size_t size, tRecord& record, std::size_t& used);

  // Whether a request payload (without its length word) asks for a tail.
  static bool isRequest(const std::uint8_t* payload, std::size_t length);

  // Attaches a new tail to the tap; null when the tap takes no more or there is no memory.
  static tTailStream* open(tTraceTap& tap);
  // Detaches the tail and frees it.
  static void close(tTailStream* stream);

  // Moves the lines copied so far into what waits to be sent, as far as there is room.
  void fill();
  // Moves what still fits, counts the rest as dropped and adds the end record.
  void finish();
  const std::uint8_t* pending() const { return _out + _begin; }
  std::size_t pendingSize() const { return _end - _begin; }
  // Marks n pending bytes as sent.
  void sent(std::size_t n) { _begin += n; }

  tTailStream(const tTailStream&) = delete;
  tTailStream& operator=(const tTailStream&) = delete;

 private:
  tTailStream(tTraceTap& tap, tTailBuffer& buffer) : _tap(tap), _buffer(buffer) {}
  ~tTailStream() = default;
  void _put(std::uint32_t kind, std::uint32_t value, const char* text);
  std::size_t _room() const { return kRoom - _end; }

  tTraceTap& _tap;
  tTailBuffer& _buffer;
  std::size_t _begin = 0;
  std::size_t _end = 0;
  std::uint8_t _out[kRoom];
};

}  // namespace nTOVAL100
