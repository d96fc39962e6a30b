// The line that a thread assembles for one trace. Each thread writes its lines into a buffer of
// its own, so threads that trace at the same time never share a write position: without the line
// lock their lines may still reach the destination in any order, but every write stays inside the
// thread's buffer, and a line shorter than a buffer reaches the destination whole.
#pragma once

#include <cstdint>

#include "../tovaluExport.h"
#include "tLineLockWatch.h"
#include "tPrefixHead.h"

// Where the object format lets a module read another module's thread-local variable directly,
// the trace's inline operations find the calling thread's line with one load; elsewhere they ask
// the library.
#if defined(__ELF__) && defined(__GNUC__)
#  define TOVALU_INLINE_THREAD_LINE 1
#else
#  define TOVALU_INLINE_THREAD_LINE 0
#endif

namespace nTOVAL100 {

class TOVALU_API tThreadLine {
 public:
  // Size of a line buffer; a chunk sent to the destination holds at most one less.
  static constexpr unsigned int kSize = 256;
  // Traces a thread can have unfinished lines on at the same time.
  static constexpr unsigned int kSlots = 4;
  // What open says of a line.
  static constexpr std::uint32_t kClosed = 0;  // no line begun
  static constexpr std::uint32_t kOpen = 1;    // begun by putPrefix, not yet ended
  static constexpr std::uint32_t kNested = 2;  // begun while another line of the thread on the trace was open

  // The trace the line belongs to (its owner number; 0: the slot is unused).
  std::uint64_t owner;
  // Where the next character goes: always within text, before its last byte.
  char* position;
  // Set by putPrefix when the filter rejects the line; cleared by endl.
  std::uint32_t suppressed;
  // Whether a line is begun on it (kClosed, kOpen, kNested); cleared by endl.
  std::uint32_t open;
  // The thread's block nesting level on the trace.
  std::int32_t nesting;
  // Set while this line takes or holds the trace's line lock, so that a line begun inside it
  // (a signal handler) never waits for the lock its own thread is taking.
  std::uint32_t locking;
  // A nested line: the line it interrupted, hidden from lookups until the nested line ends.
  tThreadLine* interrupted;
  // The thread's record for the line lock (tLineLockWatch::currentHolder) and its generation then,
  // kept here when the line first takes the lock (null: not yet); a slot never changes threads.
  tLineLockWatch::tHolder* holder;
  std::uint32_t holderGeneration;
  // The thread's reader slot (tReaderEpochs::tGuard) and its generation, remembered by the first
  // reading of a line on this slot that may make one (null: none yet), so that sending a line
  // announces its reading without a thread-storage lookup.
  void* readerSlot;
  std::uint32_t readerGeneration;
  // The line being assembled; its last byte always stays NUL.
  char text[kSize];
  // The prefix heads of the call sites this line met last (valid whatever trace owns the line).
  tPrefixHead heads[tPrefixHead::kEntries];

  // The calling thread's line for the trace with this owner number.
  static tThreadLine& of(std::uint64_t owner) {
#if TOVALU_INLINE_THREAD_LINE
    tThreadLine* const line = _current;
    if (line->owner == owner) return *line;
#endif
    return find(owner);
  }

  // A number no other trace of the process has had (never 0).
  static std::uint64_t newOwner();
  // Frees the calling thread's line of a trace that goes away; its text is dropped.
  static void release(std::uint64_t owner);

  // A line begun while line (the calling thread's line of the same trace) is open: it is
  // assembled in another slot, and line is hidden from lookups until endNested. Without a free
  // slot the nested line is one whose text is dropped. Plain stores on the thread's own data only,
  // so a signal handler may call it.
  static tThreadLine& beginNested(tThreadLine& line);
  // Ends a nested line: its slot goes back and the line it interrupted is found again.
  static void endNested(tThreadLine& nested);

  // The end of the buffer: the buffer is full when position reaches it.
  char* end() { return text + (kSize - 1); }
  // An empty line that is not suppressed, not begun and inside no block: its slot can serve
  // another trace.
  bool isIdle() const { return owner == 0 || (position == text && suppressed == 0 && open == kClosed && nesting == 0); }

 private:
  // Looks the line up among the thread's slots, or takes an idle slot for it.
  static tThreadLine& find(std::uint64_t owner);
  // Makes this slot the empty line of owner (owner stored last, so that a signal handler that
  // interrupts it finds either the old idle slot or the new one whole).
  void take(std::uint64_t owner);
  // Set in the owner of a line that a nested line interrupted: no lookup matches it.
  static constexpr std::uint64_t kHidden = std::uint64_t{1} << 63;

#if TOVALU_INLINE_THREAD_LINE
  // The line the thread used last, never null (initial-exec: a direct load, also from other
  // modules). Before a thread's first line it is a line that belongs to no trace.
  static __thread tThreadLine* _current __attribute__((tls_model("initial-exec")));
#endif
};

}  // namespace nTOVAL100
