// The parts of the prefix of the line a thread is writing, kept beside the line for destinations
// that record each line as a typed event (a system tracer): for their lines the parts are kept
// instead of the prefix's text. Lines into any other destination pay one test for them.
#pragma once

#include <atomic>
#include <cstdint>

#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"
#include "tThreadLine.h"

// The switch the line path reads is the library's own: reached without the symbol table.
#if defined(__GNUC__) && !defined(_WIN32)
#  define TOVALU_LINE_FIELDS_INTERNAL __attribute__((visibility("hidden")))
#else
#  define TOVALU_LINE_FIELDS_INTERNAL
#endif

namespace nTOVAL100 {

class TOVALU_API tLineFields {
 public:
  // Room of the name fields: longer names keep their first (component) or last (file) characters.
  static constexpr unsigned int kComponentSize = 64;
  static constexpr unsigned int kFileSize = 128;

  // What is known of the line one thread is writing on one of its lines.
  struct tRecord {
    const tThreadLine* line;
    // Set by putPrefix; a line written without a prefix (the trace's own messages) has none.
    bool hasFields;
    // Set by endl: the chunk sent next ends the line.
    bool ending;
    // Where the line's own text begins in the next chunk sent (0 after the first chunk): text put
    // before the prefix is not part of it.
    std::uint32_t textStart;
    // The destination keeps text of a line (it came in several chunks); fresh: no chunk of the
    // line after its prefix has been taken yet.
    bool kept;
    bool fresh;
    std::uint32_t componentVersion;
    std::uint32_t lineNumber;
    std::uint32_t verbosity;
    std::uint32_t kind;
    std::int32_t nesting;
    char component[kComponentSize];
    char file[kFileSize];
    // The version as text, made when a line's version differs from the one made last.
    bool versionTextKnown;
    std::uint32_t versionTextOf;
    char versionText[32];

    // The line is over: what follows on it has no prefix until the next putPrefix.
    void clear() {
      hasFields = false;
      ending = false;
      kept = false;
      textStart = 0;
    }
  };

  // Destinations that can want the fields at the same time (one per system tracer).
  static constexpr unsigned int kWanters = 2;
  // Whether any destination wants the fields: the one relaxed load a line pays while none is open.
  static bool anyWanted() { return _wanted.load(std::memory_order_relaxed) != 0; }
  // Whether destination, the one a line goes to, wants them.
  static bool wantedBy(const void* destination) {
    return _wanters[0].destination.load(std::memory_order_relaxed) == destination ||
           _wanters[1].destination.load(std::memory_order_relaxed) == destination;
  }
  // A destination that wants them says so when it opens, and lets go when it closes. isRecorded
  // (may be null) tells whether the destination records lines at the moment: while it does not,
  // a line's record only marks where its prefix ends, and the names are not copied. False when
  // every place is taken.
  typedef int (*tIsRecorded)();
  static bool want(const void* destination, tIsRecorded isRecorded);
  static void letGo(const void* destination);

  // The line path: putPrefix begins a record in place of the prefix's text; endl marks the chunk
  // that ends the line.
  static void begin(const tThreadLine& line, const void* destination, const char* component,
                    tSSVersion componentVersion, std::uint32_t lineNumber, const char* file, std::uint32_t verbosity,
                    std::uint32_t kind, std::int32_t nesting);
  static void ending(const tThreadLine& line);

  // The calling thread's record for the line whose buffer chunk is, or null when chunk is not
  // the text of the line the thread's record belongs to (text a caller put into a destination
  // directly, or a line nested into another one, which keeps no record).
  static tRecord* recordOf(const char* chunk);

 private:
  struct tWanter {
    std::atomic<const void*> destination;
    std::atomic<tIsRecorded> isRecorded;
  };
  static std::atomic<std::uint32_t> _wanted TOVALU_LINE_FIELDS_INTERNAL;
  static tWanter _wanters[kWanters] TOVALU_LINE_FIELDS_INTERNAL;
};

}  // namespace nTOVAL100
