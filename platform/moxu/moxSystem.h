// What the platform stand-in needs of the operating system, one small function each. The POSIX
// and Windows builds choose their implementation files (posix/, windows/); the rest of the
// stand-in is the same on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace moxuSystem {

// --- memory -----------------------------------------------------------------------------------
// A block of size bytes (a multiple of alignment, a power of two) or null; freed with alignedFree.
void* alignedAllocate(std::size_t size, std::size_t alignment);
void alignedFree(void* block);

// --- processes ----------------------------------------------------------------------------------
std::uint32_t processId();

// Calls prepare before the process forks, then parent in the parent and child in the child (the
// child has only the thread that forked). Nothing where processes do not fork.
void atFork(void (*prepare)(), void (*parent)(), void (*child)());

// --- diagnostics --------------------------------------------------------------------------------
// The system's own debugger print: the MOXU_DEBUG_OUTPUT setting that names it, and whether it is
// the output when nothing is set (else standard error is).
extern const char* const kSystemDebugOutputName;
extern const bool kSystemDebugOutputIsDefault;
void systemDebugPrint(const char* text);

// Whether a debugger is attached; a break into it.
bool debuggerAttached();
void breakIntoDebugger();

// Writes one entry to the system's event log; error tells an error from a note.
void systemLogEvent(bool error, const char* text);

// Appends text to the file at path (made when missing) in one write, then closes the file.
void appendToFile(const char* path, const std::string& text);

// --- module loading -------------------------------------------------------------------------------
// The folder separator(s) of module paths, and the file name of the module with base name name.
extern const char* const kFolderSeparators;
std::string moduleFileName(const std::string& name);
// The folder holding the stand-in's own module file, with a trailing separator, or empty.
std::string selfFolder();
// Opens the module file at path (null on failure), finds a symbol in it, closes it.
void* openModule(const std::string& path);
void* moduleSymbol(void* module, const char* symbol);
void closeModule(void* module);

}  // namespace moxuSystem
