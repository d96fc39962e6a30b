/*
 * Brackets a traced scope with two lines that share one prefix. Both public constructors delegate
 * to a private one that only stores the arguments, then write the entry line; the destructor
 * writes the exit line from the same members. Status is held as a pointer and read afresh for each
 * line, so the exit shows what the block left behind. With the name readFrame, no object and a
 * status going from 0 to -5, the text after the prefix is "readFrame; tStatus=0 {" and later "}
 * tStatus=-5; readFrame".
 */
#include "tBlockTracer.h"

#include <cstdint>

#include "../status/tStatus2.h"
#include "../support/internal/tNumberText.h"

namespace nTOVAL100 {

namespace {

void putSigned(tTraceLine& line, std::int32_t value) {
  char text[tNumberText::kTextSize];
  line.put(text, tNumberText::formatSigned(value, 10, text));
}

}  // namespace

tBlockTracer::tBlockTracer(char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
                           unsigned int verbosity, char* blockName, void* const object, long* status, tTrace& trace)
    : tBlockTracer(tStoreOnly(), componentName, componentVersion, lineNumber, fileName, verbosity, blockName, status,
                   static_cast<tStatus2*>(nullptr), trace) {
  _writeEntry(object);
}

tBlockTracer::tBlockTracer(char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
                           unsigned int verbosity, char* blockName, void* const object, tStatus2* status, tTrace& trace)
    : tBlockTracer(tStoreOnly(), componentName, componentVersion, lineNumber, fileName, verbosity, blockName,
                   static_cast<long*>(nullptr), status, trace) {
  _writeEntry(object);
}

// Names and status are kept as pointers, not copied, so they must stay valid until the destructor
// has written the exit line.
tBlockTracer::tBlockTracer(tStoreOnly, char* componentName, tSSVersion componentVersion, unsigned int lineNumber,
                           char* fileName, unsigned int verbosity, char* blockName, long* status, tStatus2* status2,
                           tTrace& trace)
    : _componentName(componentName),
      _componentVersion(componentVersion),
      _lineNumber(lineNumber),
      _fileName(fileName),
      _verbosity(verbosity),
      _blockName(blockName),
      _status(status),
      _status2(status2),
      _trace(trace) {}

void tBlockTracer::_writeEntry(const void* object) {
  tTraceLine line =
      _trace.putPrefix(_componentName, _componentVersion, _lineNumber, _fileName, _verbosity, tTrace::kTraceBlockEntry);
  if (_blockName != nullptr) line.put(static_cast<const char*>(_blockName)).put("; ");
  if (object != nullptr) {
    char text[tNumberText::kTextSize];
    // The digits go out by their returned length, so put needs no terminator in text.
    const unsigned int length =
        tNumberText::format(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)), 16, text);
    line.put("this=").put(text, length).put("; ");
  }
  _putStatus(line, " ");
  line.put("{").endl();
}

tBlockTracer::~tBlockTracer() {
  tTraceLine line =
      _trace.putPrefix(_componentName, _componentVersion, _lineNumber, _fileName, _verbosity, tTrace::kTraceBlockExit);
  line.put("} ");
  _putStatus(line, "; ");
  if (_blockName != nullptr) line.put(static_cast<const char*>(_blockName));
  line.endl();
}

// With both pointers null nothing is written, not even end, so the line carries no stray
// separator.
void tBlockTracer::_putStatus(tTraceLine& line, const char* end) {
  if (_status != nullptr) {
    // Status words are 32-bit codes, whatever the width of long.
    line.put("tStatus=");
    // The narrowing keeps the sign of a code: 0xFFFFFFFB held in a 64-bit long prints as -5, not
    // 4294967291.
    putSigned(line, static_cast<std::int32_t>(*_status));
    line.put(end);
  } else if (_status2 != nullptr) {
    line.put("tStatus2 code=");
    putSigned(line, static_cast<std::int32_t>(_status2->getCode()));
    line.put(end);
  }
}

}  // namespace nTOVAL100
