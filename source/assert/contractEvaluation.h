// What a component's contract macros call: whether a kind of check is evaluated for a category,
// the report of a violation, and the reaction to it.
#pragma once

#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

// Whether the category evaluates the kind of check; false for a category not in the table. Only
// the category is used; the other arguments name the place of the check.
TOVALU_API bool evalRequire(const char* category, const char* componentName, tSSVersion componentVersion,
                            unsigned int lineNumber, const char* fileName);
TOVALU_API bool evalEnsure(const char* category, const char* componentName, tSSVersion componentVersion,
                           unsigned int lineNumber, const char* fileName);
TOVALU_API bool evalClassInvariant(const char* category, const char* componentName, tSSVersion componentVersion,
                                   unsigned int lineNumber, const char* fileName);
TOVALU_API bool evalLoopInvariant(const char* category, const char* componentName, tSSVersion componentVersion,
                                  unsigned int lineNumber, const char* fileName);
TOVALU_API bool evalCheck(const char* category, const char* componentName, tSSVersion componentVersion,
                          unsigned int lineNumber, const char* fileName);
TOVALU_API bool evalException(const char* category, const char* componentName, tSSVersion componentVersion,
                              unsigned int lineNumber, const char* fileName);

// Writes one trace line of verbosity 105: the prefix, then "ASSERTION FAILED: " (category
// "default"), "ASSERTION WARNING: " (category "warning") or "ASSERTION FAILED (category): ", then
// the message. Nothing is written while the trace is disabled or the line is filtered out.
TOVALU_API void notificationAction(const char* category, const char* componentName, tSSVersion componentVersion,
                                   unsigned int lineNumber, const char* fileName, const char* message);

// Terminates the process when the category's terminate switch is on, else halts in the debugger
// when its break switch is on, else returns.
TOVALU_API void continuationAction(const char* category, const char* componentName, tSSVersion componentVersion,
                                   unsigned int lineNumber, const char* fileName);

// Stops in an attached debugger; returns at once when none is attached.
TOVALU_API void breakToDebugger();

// Ends the process with exit code 1 through the normal exit, so exit-time destruction runs.
[[noreturn]] TOVALU_API void terminate();

}  // namespace nTOVAL100
