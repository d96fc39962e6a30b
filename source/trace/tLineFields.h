// The parts of the prefix of the line a thread is writing, kept beside the line for destinations
// that record each line as a typed event (a system tracer) instead of as text. They are kept only
// while such a destination is open, so lines into any other destination pay one test for them.
#pragma once

#include <atomic>
#include <cstdint>

#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"
#include "tThreadLine.h"

namespace nTOVAL100 {

class TOVALU_API tLineFields {
 public:
  // Room of the name fields: longer names keep their first (component) or last (file) characters.
  static constexpr unsigned int kComponentSize = 64;
  static constexpr unsigned int kFileSize = 128;
  // The prefix offset while the prefix is still being written: a chunk sent then is all prefix.
  static constexpr std::uint32_t kPrefixPending = 0xFFFFFFFFu;

  // What is known of the line one thread is writing on one of its lines.
  struct tRecord {
    const tThreadLine* line;
    // Set by putPrefix; a line written without a prefix (the trace's own messages) has none.
    bool hasFields;
    // Set by endl: the chunk sent next ends the line.
    bool ending;
    // Where the text after the prefix begins in the next chunk sent (0 after the first chunk).
    std::uint32_t prefixEnd;
    std::uint32_t componentVersion;
    std::uint32_t lineNumber;
    std::uint32_t verbosity;
    std::uint32_t kind;
    std::int32_t nesting;
    char component[kComponentSize];
    char file[kFileSize];

    // The line is over: what follows on it has no prefix until the next putPrefix.
    void clear() {
      hasFields = false;
      ending = false;
      prefixEnd = 0;
    }
  };

  // Whether some open destination wants the fields (one relaxed load on the line path).
  static bool wanted() { return _wanted.load(std::memory_order_relaxed) != 0; }
  // A destination that wants them says so when it opens, and lets go when it closes.
  static void want();
  static void letGo();

  // The line path: putPrefix begins a record before it writes the prefix and marks where the
  // prefix ended after it; endl marks the chunk that ends the line.
  static void begin(const tThreadLine& line, const char* component, tSSVersion componentVersion,
                    std::uint32_t lineNumber, const char* file, std::uint32_t verbosity, std::uint32_t kind,
                    std::int32_t nesting);
  static void prefixWritten(const tThreadLine& line);
  static void ending(const tThreadLine& line);

  // The calling thread's record for the line whose buffer chunk is, or null when chunk is not
  // the text of the line the thread's record belongs to (text a caller put into a destination
  // directly, or a line nested into another one, which keeps no record).
  static tRecord* recordOf(const char* chunk);

 private:
  static std::atomic<std::uint32_t> _wanted;
};

}  // namespace nTOVAL100
