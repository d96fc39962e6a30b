/*
 * Lets an environment variable decide whether the process opens its control endpoint, and hands
 * shutdown on to the endpoint class with the process-exit flag unchanged.
 */
#include "tControlStartUp.h"

#include <cstdlib>
#include <cstring>

#include "../platform/moxDiagnostics.h"
#include "controlEndpoint.h"
#include "tControlEndpoint.h"

namespace nTOVAL100 {

void tControlStartUp::startUp() {
  const char* value = std::getenv("TVL_CONTROL");
  if (value == nullptr || value[0] == '\0' || std::strcmp(value, "off") == 0) return;
  if (std::strcmp(value, "on") != 0) {
    ssprintf("tovalu: TVL_CONTROL=%s is neither on nor off; the control endpoint stays closed\n", value);
    return;
  }
  tStatus2 status;
  openControlEndpoint(status);
  // A negative status is only reported; start-up then returns normally without an endpoint.
  if (status.getCode() < 0)
    ssprintf("tovalu: TVL_CONTROL=on: the control endpoint could not be opened (status %ld)\n", status.getCode());
}

void tControlStartUp::shutDown(bool processExit) { tControlEndpoint::closeCurrent(processExit); }

}  // namespace nTOVAL100
