// On POSIX systems the start-up step is a static object built right after the module entry hook
// (so after process attach) and destroyed right before it (so before process detach).
#include "../tControlStartUp.h"

namespace nTOVAL100 {

tControlStartUp::tControlStartUp() { startUp(); }

tControlStartUp::~tControlStartUp() { shutDown(true); }

}  // namespace nTOVAL100
