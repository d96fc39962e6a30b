#include "tConfigurationGuard.h"

#include <mutex>
#include <new>

#include "tNeverDestroyed.h"

namespace nTOVAL100 {

namespace {

// Made on first use and never destroyed: configuration at any point of start-up or exit finds it.
std::recursive_mutex& configurationLock() {
  static tNeverDestroyed<std::recursive_mutex> lock;
  return lock.get();
}

}  // namespace

tConfigurationGuard::tConfigurationGuard(bool engaged) : _engaged(engaged) {
  if (_engaged) configurationLock().lock();
}

tConfigurationGuard::~tConfigurationGuard() {
  if (_engaged) configurationLock().unlock();
}

void tConfigurationGuard::holdForFork() { configurationLock().lock(); }

void tConfigurationGuard::releaseAfterFork(bool inChild) {
  if (inChild) {
    new (&configurationLock()) std::recursive_mutex;
  } else {
    configurationLock().unlock();
  }
}

}  // namespace nTOVAL100
