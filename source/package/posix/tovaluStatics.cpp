// The library's process-wide objects, built in one translation unit so that their order of
// construction is fixed (and their destruction runs in reverse order at unload).
#include "../../assert/tAssertConfiguration.h"
#include "../../trace/tTrace.h"

namespace nTOVAL100 {

namespace {
tAssertConfiguration gAssertConfiguration;
tTrace gTrace;
}  // namespace

tAssertConfiguration& tAssertConfiguration::getInstance(const char*) { return gAssertConfiguration; }
tTrace& tTrace::getInstance(const char*) { return gTrace; }

}  // namespace nTOVAL100
