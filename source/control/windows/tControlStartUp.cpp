// On Windows DllMain runs the start-up step after process attach and the close before process
// detach; the static object does nothing.
#include "../tControlStartUp.h"

namespace nTOVAL100 {

tControlStartUp::tControlStartUp() {}

tControlStartUp::~tControlStartUp() {}

}  // namespace nTOVAL100
