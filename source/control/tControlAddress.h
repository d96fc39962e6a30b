// Where a process's control endpoint is found: on POSIX systems a Unix-domain socket named after
// the process id in a folder of the user's own ($XDG_RUNTIME_DIR/tovalu, else tovalu-UID under
// $TMPDIR or /tmp); on Windows a named pipe named after the process id. The server and the
// tovalu command compute it the same way.
#pragma once

#include <cstddef>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tControlAddress {
 public:
  // Room for any folder or endpoint name.
  static constexpr std::size_t kMaxPath = 256;

  // The folder that holds the current user's endpoints (empty on Windows). False when the name
  // does not fit.
  static bool folder(char* out, std::size_t size);
  // The endpoint name of a process. False when the name does not fit.
  static bool endpoint(unsigned long processId, char* out, std::size_t size);
  // The process id an endpoint's file name (without the folder) stands for, or 0 when the name
  // is not one of an endpoint.
  static unsigned long processIdOf(const char* fileName);
  static unsigned long currentProcessId();
  // Waits up to timeoutMs for the process to end; true when it is gone (or never was).
  static bool processEnds(unsigned long processId, unsigned int timeoutMs);
  // The program name of the current process (its file name without folder), cut to size.
  static void programName(char* out, std::size_t size);
};

}  // namespace nTOVAL100
