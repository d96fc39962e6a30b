// Entry of the twin module: the platform loader asks it for its interfaces by name.
#include <cstring>

#include "config/iConfigTunnel.h"
#include "platform/iLib.h"
#include "tTwinTunnel.h"

extern "C" MOX_MODULE_EXPORT void* moxModuleGetInterface(const char* name, unsigned int) {
  if (name != nullptr && std::strcmp(name, nTOVAL100::kConfigTunnelInterfaceName) == 0) {
    return static_cast<nTOVAL100::iConfigTunnel*>(&nTOVAL100::tTwinTunnel::getInstance());
  }
  return nullptr;
}
