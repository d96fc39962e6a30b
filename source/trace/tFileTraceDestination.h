// A trace destination that appends the trace to a text file, with CR LF line ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "tTraceDestinationBase.h"

namespace nTOVAL100 {

class TOVALU_API tFileTraceDestination : public tTraceDestinationBase {
 public:
  // Room of a path field: at most kPathSize - 1 characters and a NUL.
  static constexpr unsigned int kPathSize = 256;
  static constexpr const char* kDefaultPath = "C:/DebugTrace.out";

  // The one instance, created on first call; null when it cannot be allocated (or once the
  // library's unload has deleted it).
  static tFileTraceDestination* getInstance();
  // Ends the instance (library unload): closes it and puts it out of use; later getInstance
  // calls give null. Its memory stays until the process ends, since a line on another thread
  // may still reach it (and then writes nothing).
  static void deleteInstance();

  ~tFileTraceDestination() override;

  // Writes the text; a line feed goes out as CR LF. Flushes after every call. The first write or
  // flush that fails after an open is reported once through the debugger print.
  iTraceDestination& put(const char* text, unsigned int length) override;
  using tTraceDestinationBase::put;
  // Tokens: "overwrite", "append" (the default of every call), anything else is the path.
  void configure(int argc, char** const argv) override;
  // " --destination file " and the current path.
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  // Opens the configured path for appending (emptied first in overwrite mode). A FIFO is opened
  // for writing without blocking: with no reader the open fails, and a write to a full pipe
  // counts as a failed write (reported once, as for a full disk). A path too long
  // for the path field is refused: open fails without touching any file. In overwrite mode only
  // a regular file is deleted; any other object at the path (a directory, device, FIFO, socket
  // or symbolic link) makes open fail and is left as it is.
  unsigned long open() override;
  // Closes the file once the writes in progress are done; one that does not finish within a
  // bounded wait leaves the file open (and says so on the debugger output).
  void close() override;
  // "File = " and the configured path.
  const char* getDescription() const override;

  // The path used since the last open, and the one the next open will use.
  const char* getCurrentPath() const { return _currentPath; }
  const char* getConfiguredPath() const { return _configuredPath; }
  bool isOpen() const { return _stream.load() != nullptr; }
  bool overwritesAtOpen() const { return _configuredOverwrite != 0; }

 private:
  tFileTraceDestination();
  void _setConfiguredPath(const char* path);
  void _updateDescription();
  void _reportWriteError();
  void _write(std::FILE* stream, const char* text, unsigned int length);

  // Lines may be written on other threads while a configuring thread closes the file: close
  // takes the stream away, then waits for the writes that already hold it before closing it.
  std::atomic<std::FILE*> _stream{nullptr};
  std::atomic<unsigned int> _writers{0};
  char _currentPath[kPathSize];
  char _configuredPath[kPathSize];
  std::uint32_t _overwriteAtOpen = 0;
  std::uint32_t _configuredOverwrite = 0;
  char _description[512];
  // The configured path was longer than the path field holds (open refuses it).
  bool _configuredPathTooLong = false;
  // Lines may be written on several threads at once when the trace's lock is off.
  std::atomic<bool> _writeErrorReported{false};
};

}  // namespace nTOVAL100
