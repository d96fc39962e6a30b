// A scoped object that writes a block entry line when it is made and an exit line when it goes,
// nested by the trace's indentation, optionally with the object worked on and a status value.
//
// A component names itself once and then traces a block in one line:
//
//   #define TVL_COMPONENT_NAME "mydriver"
//   #define TVL_COMPONENT_VERSION tSSVersion(2, 1, 0, tSSVersion::kFinal, 17)
//   #include "trace/tovaluTrace.h"  (the macros; this header has the class)
//
//   long status = 0;
//   TVL_TRACE_BLOCK(100, "readFrame");                   // name only
//   TVL_TRACE_BLOCK_STATUS(100, "readFrame", &status);   // long* or tStatus2*, read at each line
//   TVL_TRACE_METHOD(100, "readFrame", &status);         // also writes this=<address>
#pragma once

#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"
#include "tTrace.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API tBlockTracer {
 public:
  tBlockTracer(char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
               unsigned int verbosity, char* blockName, void* const object, long* status, tTrace& trace);
  tBlockTracer(char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
               unsigned int verbosity, char* blockName, void* const object, tStatus2* status, tTrace& trace);
  ~tBlockTracer();

  tBlockTracer(const tBlockTracer&) = delete;
  tBlockTracer& operator=(const tBlockTracer&) = delete;

  // Always 0: indentation uses the trace's own nesting level (tTrace::getNestingLevel).
  static unsigned long getNestingLevel() { return 0; }

 private:
  // Stores the line arguments and the one status to report (the other is null); writes nothing.
  // The tag keeps it out of the public constructors' overload resolution.
  struct tStoreOnly {};
  tBlockTracer(tStoreOnly, char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
               unsigned int verbosity, char* blockName, long* status, tStatus2* status2, tTrace& trace);
  void _writeEntry(const void* object);
  // Writes the status field of line, followed by end (" " on entry, "; " on exit).
  void _putStatus(tTraceLine& line, const char* end);

  char* _componentName;
  tSSVersion _componentVersion;
  unsigned int _lineNumber;
  char* _fileName;
  unsigned int _verbosity;
  char* _blockName;
  long* _status;
  tStatus2* _status2;
  tTrace& _trace;
};

}  // namespace nTOVAL100
