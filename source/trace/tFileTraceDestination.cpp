#include "tFileTraceDestination.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tTextWriter.h"
#include "../platform/moxDiagnostics.h"
#include "../platform/moxFile.h"
#include "../platform/moxMemory.h"
#include "tThreadLine.h"

namespace nTOVAL100 {

namespace {

std::atomic<tFileTraceDestination*> gInstance{nullptr};
std::atomic<bool> gDeleted{false};
// The instance once the library's unload has put it out of use: closed, and kept, because a line
// on another thread may still be on its way into it.
std::atomic<tFileTraceDestination*> gRetired{nullptr};
// A stream that close could not close because a write never came back from it (a thread stuck
// in a write, or killed inside one while the process ended): left open, so that such a writer
// never finds it closed.
std::atomic<std::FILE*> gAbandonedStream{nullptr};

// How long close waits for writes already in the stream, in milliseconds.
constexpr int kCloseWait = 200;

void copyPath(char* field, const char* path) {
  std::strncpy(field, path, tFileTraceDestination::kPathSize - 1);
  field[tFileTraceDestination::kPathSize - 1] = '\0';
}

// Overwrite mode empties the file by deleting it, so it deletes only a regular file: a path that
// names a directory, a device, a FIFO, a socket or a symbolic link (which is not followed) is
// left alone and cannot be opened. A path that names nothing is created by the open.
bool removeForOverwrite(const char* path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (error || status.type() != std::filesystem::file_type::regular) return false;
  // As before, a file that cannot be deleted is opened for appending all the same.
  std::remove(path);
  return true;
}

bool holdsWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == ' ' || (*text >= 9 && *text <= 13)) return true;
  }
  return false;
}

}  // namespace

tFileTraceDestination* tFileTraceDestination::getInstance() {
  // Created by configuration, which runs on one thread at a time.
  tFileTraceDestination* instance = gInstance.load(std::memory_order_acquire);
  if (instance == nullptr && !gDeleted.load(std::memory_order_acquire)) {
    void* block = _memNewUsingCRT(sizeof(tFileTraceDestination), 0, nullptr);
    if (block != nullptr) instance = new (block) tFileTraceDestination;
    gInstance.store(instance, std::memory_order_release);
  }
  return instance;
}

void tFileTraceDestination::deleteInstance() {
  gDeleted.store(true, std::memory_order_release);
  tFileTraceDestination* const instance = gInstance.exchange(nullptr, std::memory_order_acq_rel);
  if (instance == nullptr) return;
  // The file is closed as at any unload. The object is not freed: the trace let go of it, but a
  // line of another thread may have picked it up just before and finds it closed then.
  instance->close();
  gRetired.store(instance, std::memory_order_release);
}

tFileTraceDestination::tFileTraceDestination() {
  copyPath(_currentPath, kDefaultPath);
  copyPath(_configuredPath, kDefaultPath);
  _updateDescription();
}

tFileTraceDestination::~tFileTraceDestination() { close(); }

iTraceDestination& tFileTraceDestination::put(const char* text, unsigned int length) {
  // Announce the write before looking at the stream, so that close either sees this writer or
  // has already taken the stream away.
  _writers.fetch_add(1);
  std::FILE* const stream = _stream.load();
  if (stream != nullptr) _write(stream, text, length);
  _writers.fetch_sub(1);
  return *this;
}

void tFileTraceDestination::_write(std::FILE* stream, const char* text, unsigned int length) {
  if (text == nullptr) length = 0;  // no text to read: only the flush
  // Each line feed becomes CR LF in a copy, and the copy goes out in one write of the file itself
  // (the stream buffers nothing, so the line is flushed as it goes out), so that lines of other
  // threads never come between a text and its line end, and a text the file refuses (a full
  // pipe) leaves no line end behind. A line of the trace (at most a full line buffer) always fits
  // the copy; a longer text of a direct caller goes in several writes, never split inside a CR LF.
  char copy[2 * tThreadLine::kSize];
  const char* p = text;
  const char* const end = text + length;
  bool failed = false;
  while (p < end) {
    std::size_t n = 0;
    // Runs between line feeds are copied whole; a run leaves room for the CR LF that may end it.
    for (std::size_t room = sizeof copy; p < end && room >= 2; room = sizeof copy - n) {
      const std::size_t left = static_cast<std::size_t>(end - p);
      std::size_t run = left < room - 1 ? left : room - 1;
      const void* const feed = std::memchr(p, '\n', run);
      if (feed != nullptr) run = static_cast<std::size_t>(static_cast<const char*>(feed) - p);
      std::memcpy(copy + n, p, run);
      n += run;
      p += run;
      if (feed != nullptr) {
        copy[n++] = '\r';
        copy[n++] = '\n';
        ++p;
      }
    }
    failed = !_moxWriteFile(stream, copy, n) || failed;
  }
  // Nothing waits in the stream; a call without text still flushes it, as every call does.
  if (length == 0) failed = std::fflush(stream) != 0;
  // The next line tries again (a disk with room again, a pipe that was read).
  if (failed) _reportWriteError();
}

void tFileTraceDestination::_reportWriteError() {
  // Once per open: a full disk fails every line, and the debugger output should not fill up
  // with the same complaint. The destination stays, so lines arrive again once there is room.
  const int error = errno;
  if (_writeErrorReported.exchange(true, std::memory_order_relaxed)) return;
  ssprintf("\ntovalu: writing the trace file %s failed: %s\n", _currentPath,
           error != 0 ? std::strerror(error) : "write error");
}

void tFileTraceDestination::configure(int argc, char** const argv) {
  if (argv == nullptr) return;
  _configuredOverwrite = 0;
  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;
    if (std::strcmp(token, "overwrite") == 0) {
      _configuredOverwrite = 1;
    } else if (std::strcmp(token, "append") == 0) {
      _configuredOverwrite = 0;
    } else {
      _setConfiguredPath(token);
    }
  }
}

char* tFileTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  tTextWriter writer(buffer, size);
  writer.append(" --destination file ");
  // A path with blanks is quoted, so the text splits back into the same path.
  const bool quote = holdsWhiteSpace(_currentPath);
  if (quote) writer.append("\"");
  writer.append(_currentPath);
  if (quote) writer.append("\"");
  writer.finish(needed);
  return writer.position();
}

unsigned long tFileTraceDestination::open() {
  close();
  _overwriteAtOpen = _configuredOverwrite;
  std::memcpy(_currentPath, _configuredPath, kPathSize);
  _writeErrorReported.store(false, std::memory_order_relaxed);
  if (!_configuredPathTooLong && (_overwriteAtOpen == 0 || removeForOverwrite(_currentPath))) {
    // Binary: the destination writes its own CR LF line ends, which text mode would double. A
    // pipe is opened so that it never blocks: a trace must not hold up the component that writes
    // it, so a pipe nobody reads fails the open, and a full one fails the write.
    std::FILE* const stream = _moxOpenAppendFile(_currentPath);
    if (stream != nullptr) {
      _stream.store(stream);
      return 1;
    }
    const int error = errno;
    tConfigFindings::finding("the trace file %s couldn't be opened: %s", _currentPath,
                             error != 0 ? std::strerror(error) : "reason unknown");
  } else if (_configuredPathTooLong) {
    tConfigFindings::finding("the trace file couldn't be opened: its path is longer than %u characters",
                             static_cast<unsigned int>(kPathSize - 1));
  } else {
    tConfigFindings::finding("the trace file %s couldn't be opened for overwriting: it is not a regular file",
                             _currentPath);
  }
  _setConfiguredPath(kDefaultPath);
  return 0;
}

void tFileTraceDestination::close() {
  std::FILE* const stream = _stream.exchange(nullptr);
  if (stream == nullptr) return;
  // A write that found the stream before it was taken away finishes first; none can start now.
  // The wait is bounded: a write that does not come back leaves the stream open, not closed
  // under it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWait);
  while (_writers.load() != 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      gAbandonedStream.store(stream, std::memory_order_relaxed);
      ssprintf("\ntovalu: closing the trace file %s: a write did not finish; the file is left open\n", _currentPath);
      return;
    }
    std::this_thread::yield();
  }
  std::fclose(stream);
}

const char* tFileTraceDestination::getDescription() const { return _description; }

void tFileTraceDestination::_setConfiguredPath(const char* path) {
  _configuredPathTooLong = std::strlen(path) >= kPathSize;
  copyPath(_configuredPath, path);
  _updateDescription();
}

void tFileTraceDestination::_updateDescription() {
  static const char kPrefix[] = "File = ";
  std::memcpy(_description, kPrefix, sizeof kPrefix);
  std::strncat(_description, _configuredPath, sizeof _description - sizeof kPrefix);
}

}  // namespace nTOVAL100
