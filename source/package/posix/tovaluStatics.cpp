// The library's process-wide objects, built in one translation unit so that their order of
// construction is fixed (and their destruction runs in reverse order at unload).
#include "../../assert/tAssertConfiguration.h"
#include "../../config/tInstanceRegistry.h"
#include "../../trace/tTrace.h"

namespace nTOVAL100 {

namespace {
// First: both singletons below may reach the kernel twin through it while they are built.
tInstanceRegistry gRegistry;
tAssertConfiguration gAssertConfiguration;
tTrace gTrace;
}  // namespace

tInstanceRegistry& tInstanceRegistry::getInstance() { return gRegistry; }
tAssertConfiguration& tAssertConfiguration::getInstance(const char*) { return gAssertConfiguration; }
tTrace& tTrace::getInstance(const char*) { return gTrace; }

}  // namespace nTOVAL100
