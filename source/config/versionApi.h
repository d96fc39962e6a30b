// The exported version functions: a component checks that the installed library covers the range
// of versions it was built for.
#pragma once

#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

// The library's version (26.3.0f213). status is neither read nor changed.
TOVALU_API tSSVersion getCurrentVersion(long& status);

// The oldest version whose components this library still serves (1.0.0a7). status is neither
// read nor changed.
TOVALU_API tSSVersion getOldestCompatibleVersion(long& status);

// Checks the caller's range [oldest, newest] against the library's range [oldest compatible,
// current]. A negative status on entry ends the call. Otherwise the check's result is folded into
// status (0 takes it; a warning gives way only to an error), and a resulting error is printed to
// the debugger output with componentName (which may be null).
TOVALU_API void compareVersion(const tSSVersion& newest, const tSSVersion& oldest, long& status,
                               const char* componentName);

}  // namespace nTOVAL100
