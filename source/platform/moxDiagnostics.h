// Diagnostics of the platform layer: debugger print, halt, call stacks and event logs.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

#if defined(__GNUC__)
#  define MOX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#  define MOX_PRINTF_FORMAT(f, a)
#endif

// Formats like printf and writes the text to the debugger output.
MOXU_API void ssprintf(const char* format, ...) MOX_PRINTF_FORMAT(1, 2);

// Stops in an attached debugger; returns at once when none is attached.
MOXU_API void ssHalt();

// Captures up to count return addresses of the caller's stack (skipping skip frames) into
// addresses; entries it cannot fill are set to 0. Returns the number captured.
MOXU_API unsigned int _moxGetCallStack(unsigned int count, unsigned int skip, unsigned __int64* addresses);

// Writes one event to the system event log.
MOXU_API void _moxLogEvent(const char* source, const char* location, unsigned int value, const char* text,
                           const char* format, ...) MOX_PRINTF_FORMAT(5, 6);

// Callback the package event log passes events to.
typedef long (*tPackageEventCallback)(unsigned int event);

// Records a module package event (load, start, stop, unload, thread attach and detach).
MOXU_API void pkgModulePackageEventLog(unsigned int event, const char* moduleName, const char* versionText,
                                       const char* callbackName, tPackageEventCallback callback);
