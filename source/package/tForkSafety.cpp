#include "tForkSafety.h"

#include "../support/internal/tConfigurationGuard.h"
#include "../config/internal/tInstanceRegistry.h"
#include "../support/internal/tReaderEpochs.h"
#include "../control/tControlEndpoint.h"
#include "../trace/tTrace.h"

namespace nTOVAL100 {

void tForkSafety::prepare() {
  tControlEndpoint::holdForFork();
  tConfigurationGuard::holdForFork();
  tInstanceRegistry::getInstance().holdForFork();
}

void tForkSafety::parent() {
  tInstanceRegistry::getInstance().releaseAfterFork();
  tConfigurationGuard::releaseAfterFork(false);
  tControlEndpoint::continueAfterFork(false);
}

void tForkSafety::child() {
  tInstanceRegistry::getInstance().releaseAfterFork();
  tConfigurationGuard::releaseAfterFork(true);
  tReaderEpochs::continueInForkChild();
  tTrace::getInstance().continueInForkChild();
  tControlEndpoint::continueAfterFork(true);
}

}  // namespace nTOVAL100
