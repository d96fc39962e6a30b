// The text of a line that reaches a tracer module in several chunks, kept per thread until the
// line ends. It lives in the module (not in the library), so only a process that records into a
// system tracer gives each thread the room for it.
#pragma once

#include <cstdint>
#include <cstring>

#include "../../source/trace/lineTracerInterface.h"

namespace nTOVAL100 {

class tPendingLineText {
 public:
  // Longest event text; a longer line keeps its first kMaxText bytes.
  static constexpr std::uint32_t kMaxText = 4096;

  void append(const char* text, std::uint32_t length) {
    const std::uint32_t room = kMaxText - _length;
    const std::uint32_t n = length < room ? length : room;
    std::memcpy(_text + _length, text, n);
    _length += n;
  }
  // Where the whole text of the line is: the event's own text when nothing was kept before it
  // (the common line, one chunk long, is not copied), else the kept text with the event's added.
  void complete(tLineTracerEvent& event) {
    if (_length == 0) return;
    append(event.text, event.textLength);
    event.text = _text;
    event.textLength = _length;
  }
  void clear() { _length = 0; }

  // The calling thread's text.
  static tPendingLineText& ofThread() {
    static thread_local tPendingLineText text;
    return text;
  }

 private:
  std::uint32_t _length = 0;
  char _text[kMaxText];
};

}  // namespace nTOVAL100
