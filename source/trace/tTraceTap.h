// Where tails attach to a trace: every chunk the trace sends to its destination is also copied
// into the buffer of each attached tail, without changing the destination or the configuration.
// While no tail is attached, a chunk pays one relaxed load.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "../support/tLock.h"
#include "../support/tRetiredSnapshots.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class tTailBuffer;

class TOVALU_API tTraceTap {
 public:
  // Tails that can be attached at the same time.
  static constexpr unsigned int kMaxTails = 4;

  tTraceTap();
  // Frees what no writer can hold any more; a buffer a paused writer may still hold is left to it.
  ~tTraceTap();
  tTraceTap(const tTraceTap&) = delete;
  tTraceTap& operator=(const tTraceTap&) = delete;

  // Copies a chunk the trace sent into every attached tail's buffer. Any thread, never waits.
  void offer(const char* text, std::size_t length) {
    if (_attached.load(std::memory_order_relaxed) != 0) _offer(text, length);
  }

  // A new tail's buffer, attached from now on; null when kMaxTails are attached or there is no
  // memory.
  tTailBuffer* attach();
  // Detaches the buffer; it is freed once no writer can still be copying into it, however long a
  // writer is paused. The caller no longer uses it.
  void detach(tTailBuffer* buffer);
  // Tails attached now.
  unsigned int attachedCount() const { return _attached.load(std::memory_order_relaxed); }

 private:
  void _offer(const char* text, std::size_t length);

  // On a cache line of its own: the lines' own hot fields (the line lock's holder, the last line
  // end) are written by every line, this one is only read.
  alignas(64) std::atomic<std::uint32_t> _attached{0};
  // Written only under _lock (attach, detach); writers read them inside a tReaderEpochs guard.
  alignas(64) std::atomic<tTailBuffer*> _tails[kMaxTails];
  // Serialises attach and detach (never taken by a writer).
  tLock _lock;
  // Detached buffers that a writer may still hold.
  tRetiredSnapshots _retired TOVALU_GUARDED_BY(_lock);
};

}  // namespace nTOVAL100
