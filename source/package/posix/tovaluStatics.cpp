// The library's process-wide objects, built in one translation unit so that their order of
// construction is fixed (and their destruction runs in reverse order at unload).
#include "../../assert/tAssertConfiguration.h"
#include "../../config/tInstanceRegistry.h"
#include "../../trace/tFileTraceDestination.h"
#include "../../trace/tSerialTraceDestination.h"
#include "../../trace/tTrace.h"

namespace nTOVAL100 {

namespace {

// First: both singletons below may reach the kernel twin through it while they are built.
tInstanceRegistry gRegistry;

// Deletes the serial destination singleton (when one was made) at unload.
struct tSerialDestinationExitHook {
  ~tSerialDestinationExitHook() { tSerialTraceDestination::deleteInstance(); }
} gSerialDestinationExitHook;

tAssertConfiguration gAssertConfiguration;

// Deletes the file destination singleton (when one was made) at unload, after the trace is gone.
struct tFileDestinationExitHook {
  ~tFileDestinationExitHook() { tFileTraceDestination::deleteInstance(); }
} gFileDestinationExitHook;

tTrace gTrace;

}  // namespace

tInstanceRegistry& tInstanceRegistry::getInstance() { return gRegistry; }
tAssertConfiguration& tAssertConfiguration::getInstance(const char*) { return gAssertConfiguration; }
tTrace& tTrace::getInstance(const char*) { return gTrace; }

}  // namespace nTOVAL100
