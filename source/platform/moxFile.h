// Files of the platform layer.
#pragma once

#include <cstddef>
#include <cstdio>

#include "moxExport.h"

// Opens the file at path for appending in binary mode, creating a missing file, and returns the
// stream (null on failure). A pipe is opened for writing without ever blocking: with no reader
// the open fails, and once the pipe is full a write fails (errno EAGAIN) instead of waiting, so
// that a writer is never held up by a reader that does not read. The stream is unbuffered: each
// fwrite reaches the file as one write of all its bytes.
MOXU_API std::FILE* _moxOpenAppendFile(const char* path);

// Writes length bytes of data to a stream that _moxOpenAppendFile opened, straight to the file
// in one system write (more only when the system takes part of it: a signal, a nearly full
// pipe), past the stream's own functions. Returns false when the file refused the bytes (errno
// says why); what was written before stays written.
MOXU_API bool _moxWriteFile(std::FILE* stream, const char* data, std::size_t length);
