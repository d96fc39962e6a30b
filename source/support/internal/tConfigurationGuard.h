// Serialises configuration inside the library. Configuration of the trace and the assertion
// configuration (through the configuration API, direct calls or the control endpoint) holds this
// lock while it runs, so a remote change and a local one never overlap. Lines and checks never
// take it. The lock is recursive: configuring a singleton forwards to the kernel twin through the
// configuration API on the same thread. The twin's services do not take it (the twin serialises
// its own commands, and it may configure them while a user-mode configuration waits for it).
#pragma once

#include "../../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tConfigurationGuard {
 public:
  // Takes the lock when engaged is true; a guard that is not engaged does nothing.
  explicit tConfigurationGuard(bool engaged = true);
  ~tConfigurationGuard();
  // Around a fork: no configuration runs while the child is made, and the child finds the lock
  // free (made new there: the lock records its holder by a thread id the child's thread no
  // longer has).
  static void holdForFork();
  static void releaseAfterFork(bool inChild);

  tConfigurationGuard(const tConfigurationGuard&) = delete;
  tConfigurationGuard& operator=(const tConfigurationGuard&) = delete;

 private:
  bool _engaged;
};

}  // namespace nTOVAL100
