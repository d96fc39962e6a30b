// The handle-based configuration API: reaches the library's trace and assertion configuration
// ("user/trace", "user/assert") and the kernel twin's services ("kernel/trace", "kernel/assert").
#pragma once

#include "../tovaluExport.h"

namespace nTOVAL100 {

// Acquires a handle for a target text (null means "user/trace"). Returns 0 when there is none.
TOVALU_API unsigned long acquireInstance(const char* target);

// Releases a handle; 0 and handles that are not registered do nothing.
TOVALU_API void releaseInstance(unsigned long handle);

// Applies the target's environment variable.
TOVALU_API void configure(unsigned long handle);

// Applies option text.
TOVALU_API void configure(unsigned long handle, const char* text);

// Applies option tokens.
TOVALU_API void configure(unsigned long handle, int argc, char** const argv);

// Describes the target's configuration under the inquire convention.
TOVALU_API void inquire(unsigned long handle, char* buffer, unsigned int size, unsigned int* needed);

TOVALU_API void pushConfiguration(unsigned long handle);
TOVALU_API void popConfiguration(unsigned long handle);

}  // namespace nTOVAL100
