// A trace destination that collects the trace in a memory buffer the caller owns.
#pragma once

#include <cstdint>

#include "tTraceDestinationBase.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API tCTFTraceDestination : public tTraceDestinationBase {
 public:
  // buffer (may be null) of size bytes and the caller's fill position index; both stay alive as
  // long as the destination. The buffer holds at most size - 1 characters and a NUL. status is
  // accepted and not used.
  tCTFTraceDestination(char* buffer, long& index, long size, tStatus2* status);
  // When this is the trace's current destination, the trace falls back to the debugger first.
  // Returns once no line of any thread writes into this destination any more.
  ~tCTFTraceDestination() override;

  tCTFTraceDestination(const tCTFTraceDestination&) = delete;
  tCTFTraceDestination& operator=(const tCTFTraceDestination&) = delete;

  // Copies the text while there is room; the buffer stays NUL-terminated. Several threads may
  // put at once: each claims its bytes by moving the index atomically, so their texts never
  // overlap and nothing is written past the buffer.
  iTraceDestination& put(const char* text) override;
  // Copies up to length bytes while there is room (no terminator is written), claimed the same way.
  iTraceDestination& put(const char* text, unsigned int length) override;
  // " --destination ctf".
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  // "CTF log file".
  const char* getDescription() const override;

 private:
  // Whether a character fits at the caller's index (a negative index is never written to); for
  // the constructor, which runs before any put.
  bool _hasRoom() const { return *_index >= 0 && *_index < _capacity; }

  char* _buffer;
  long* _index;
  std::int32_t _capacity;
};

}  // namespace nTOVAL100
