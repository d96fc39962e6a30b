#include "tConfigurationGuard.h"

#include <mutex>

namespace nTOVAL100 {

namespace {

// Constant-initialised, so it works during static initialisation and until the process ends.
std::recursive_mutex& configurationLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

tConfigurationGuard::tConfigurationGuard(bool engaged) : _engaged(engaged) {
  if (_engaged) configurationLock().lock();
}

tConfigurationGuard::~tConfigurationGuard() {
  if (_engaged) configurationLock().unlock();
}

}  // namespace nTOVAL100
