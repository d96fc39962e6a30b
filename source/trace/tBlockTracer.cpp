#include "tBlockTracer.h"

#include <cstdint>

#include "../status/tStatus2.h"
#include "../support/internal/tNumberText.h"

namespace nTOVAL100 {

namespace {

void putSigned(tTrace& trace, std::int32_t value) {
  char text[tNumberText::kTextSize];
  trace.put(text, tNumberText::formatSigned(value, 10, text));
}

}  // namespace

tBlockTracer::tBlockTracer(char* componentName, tSSVersion componentVersion, unsigned int lineNumber,
                           char* fileName, unsigned int verbosity, char* blockName, void* const object,
                           long* status, tTrace& trace)
    : tBlockTracer(tStoreOnly(), componentName, componentVersion, lineNumber, fileName, verbosity, blockName,
                   status, static_cast<tStatus2*>(nullptr), trace) {
  _writeEntry(object);
}

tBlockTracer::tBlockTracer(char* componentName, tSSVersion componentVersion, unsigned int lineNumber,
                           char* fileName, unsigned int verbosity, char* blockName, void* const object,
                           tStatus2* status, tTrace& trace)
    : tBlockTracer(tStoreOnly(), componentName, componentVersion, lineNumber, fileName, verbosity, blockName,
                   static_cast<long*>(nullptr), status, trace) {
  _writeEntry(object);
}

tBlockTracer::tBlockTracer(tStoreOnly, char* componentName, tSSVersion componentVersion, unsigned int lineNumber,
                           char* fileName, unsigned int verbosity, char* blockName, long* status,
                           tStatus2* status2, tTrace& trace)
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
  _trace.putPrefix(_componentName, _componentVersion, _lineNumber, _fileName, _verbosity, tTrace::kTraceBlockEntry);
  if (_blockName != nullptr) _trace.put(static_cast<const char*>(_blockName)).put("; ");
  if (object != nullptr) {
    char text[tNumberText::kTextSize];
    const unsigned int length =
        tNumberText::format(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)), 16, text);
    _trace.put("this=").put(text, length).put("; ");
  }
  _putStatus(" ");
  _trace.put("{").endl();
}

tBlockTracer::~tBlockTracer() {
  _trace.putPrefix(_componentName, _componentVersion, _lineNumber, _fileName, _verbosity, tTrace::kTraceBlockExit);
  _trace.put("} ");
  _putStatus("; ");
  if (_blockName != nullptr) _trace.put(static_cast<const char*>(_blockName));
  _trace.endl();
}

void tBlockTracer::_putStatus(const char* end) {
  if (_status != nullptr) {
    // Status words are 32-bit codes, whatever the width of long.
    _trace.put("tStatus=");
    putSigned(_trace, static_cast<std::int32_t>(*_status));
    _trace.put(end);
  } else if (_status2 != nullptr) {
    _trace.put("tStatus2 code=");
    putSigned(_trace, static_cast<std::int32_t>(_status2->getCode()));
    _trace.put(end);
  }
}

}  // namespace nTOVAL100
