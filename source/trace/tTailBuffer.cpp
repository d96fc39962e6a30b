#include "tTailBuffer.h"

#include <cstring>
#include <new>

#include "../platform/moxMemory.h"

namespace nTOVAL100 {

constexpr std::uint32_t tTailBuffer::kCells;
constexpr std::uint32_t tTailBuffer::kMaxChunk;

static_assert((tTailBuffer::kCells & (tTailBuffer::kCells - 1)) == 0, "the cells go round by a mask");

tTailBuffer::tTailBuffer() {
  for (std::uint32_t i = 0; i < kCells; ++i) _cells[i].sequence.store(i, std::memory_order_relaxed);
  release = [](tRetiredSnapshots::tRetirable* block) { destroy(static_cast<tTailBuffer*>(block)); };
}

tTailBuffer* tTailBuffer::create() {
  void* memory = _memNewUsingCRT(sizeof(tTailBuffer), 0, nullptr);
  return memory != nullptr ? new (memory) tTailBuffer : nullptr;
}

void tTailBuffer::destroy(tTailBuffer* buffer) {
  if (buffer == nullptr) return;
  buffer->~tTailBuffer();
  _memDelete(buffer);
}

bool tTailBuffer::put(const char* text, std::size_t length) {
  std::uint64_t at = _putAt.load(std::memory_order_relaxed);
  tCell* cell = nullptr;
  for (;;) {
    cell = &_cells[at & (kCells - 1)];
    const std::uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
    if (sequence == at) {
      // The cell is free for this position: claim it (another writer may have been first).
      if (_putAt.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) break;
    } else if (sequence < at) {
      // The reader has not taken the chunk of the previous round yet: full.
      _dropped.fetch_add(1, std::memory_order_relaxed);
      return false;
    } else {
      at = _putAt.load(std::memory_order_relaxed);
    }
  }
  const std::size_t n = length < kMaxChunk ? length : kMaxChunk;
  std::memcpy(cell->chunk.text, text, n);
  cell->chunk.length = static_cast<std::uint32_t>(n);
  // Drops are rare: only then does a chunk pay for a second atomic operation.
  cell->chunk.droppedBefore =
      _dropped.load(std::memory_order_relaxed) != 0 ? _dropped.exchange(0, std::memory_order_relaxed) : 0;
  cell->sequence.store(at + 1, std::memory_order_release);
  return true;
}

bool tTailBuffer::take(tChunk& chunk) {
  tCell& cell = _cells[_takeAt & (kCells - 1)];
  if (cell.sequence.load(std::memory_order_acquire) != _takeAt + 1) return false;
  chunk.droppedBefore = cell.chunk.droppedBefore;
  chunk.length = cell.chunk.length;
  std::memcpy(chunk.text, cell.chunk.text, chunk.length);
  cell.sequence.store(_takeAt + kCells, std::memory_order_release);
  ++_takeAt;
  return true;
}

}  // namespace nTOVAL100
