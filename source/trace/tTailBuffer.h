// The bounded buffer of one tail: trace lines copied on their way to the destination, waiting
// for the tail's reader. Any number of tracing threads put chunks in, one reader takes them out;
// nobody waits for anybody: when the buffer is full a chunk is dropped and counted, and the
// count travels with the next chunk that fits, so the reader learns where lines went missing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "../support/tRetiredSnapshots.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tTailBuffer : public tRetiredSnapshots::tRetirable {
 public:
  // Chunks the buffer holds (a power of two), and the longest chunk: a line buffer's content.
  static constexpr std::uint32_t kCells = 1024;
  static constexpr std::uint32_t kMaxChunk = 255;

  // A chunk as the reader takes it.
  struct tChunk {
    std::uint32_t droppedBefore;  // chunks dropped since the one taken before it
    std::uint32_t length;
    char text[kMaxChunk];
  };

  // From the platform allocator; null when there is no memory. Freed with destroy (or through
  // release, once retired).
  static tTailBuffer* create();
  static void destroy(tTailBuffer* buffer);

  // Copies a chunk in (a longer one is cut to kMaxChunk); false when the buffer was full and the
  // chunk was dropped. Any thread, never waits.
  bool put(const char* text, std::size_t length);
  // Takes the oldest chunk out; false when none is complete yet. The reader's thread only.
  bool take(tChunk& chunk);
  // Chunks dropped that no chunk taken since has reported, cleared (the reader, when it stops).
  std::uint32_t takeDropped() { return _dropped.exchange(0, std::memory_order_acq_rel); }

  tTailBuffer(const tTailBuffer&) = delete;
  tTailBuffer& operator=(const tTailBuffer&) = delete;

 private:
  tTailBuffer();
  ~tTailBuffer() = default;

  struct tCell {
    // The position a writer may fill this cell for (position), or that the reader may take it
    // for (position + 1); cells go round, so it grows by kCells each round.
    std::atomic<std::uint64_t> sequence;
    // Written only by the writer whose position claimed the cell, read by the reader once the
    // sequence (release/acquire) says it is complete: no lock.
    tChunk chunk;
  };

  // Where the next writer puts its chunk; written by every writer.
  alignas(64) std::atomic<std::uint64_t> _putAt{0};
  // Dropped chunks not yet handed on.
  alignas(64) std::atomic<std::uint32_t> _dropped{0};
  // Where the reader takes the next chunk; only the reader uses it.
  alignas(64) std::uint64_t _takeAt = 0;
  tCell _cells[kCells];
};

}  // namespace nTOVAL100
