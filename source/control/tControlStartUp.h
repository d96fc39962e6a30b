// The endpoint's start-up step: after the module has started, TVL_CONTROL=on opens the control
// endpoint; before the module stops, an open endpoint is closed. On POSIX systems a static object
// placed after the module entry hook runs both; on Windows DllMain calls them.
#pragma once

namespace nTOVAL100 {

class tControlStartUp {
 public:
  // Reads TVL_CONTROL ("on" opens, "off" or unset does nothing, anything else is said on the
  // debugger output and does nothing).
  static void startUp();
  // Closes what is open. processExit: the process is ending and the system may already have
  // stopped the serving thread.
  static void shutDown(bool processExit);

  tControlStartUp();
  ~tControlStartUp();
  tControlStartUp(const tControlStartUp&) = delete;
  tControlStartUp& operator=(const tControlStartUp&) = delete;
};

}  // namespace nTOVAL100
