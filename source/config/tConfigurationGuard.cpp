#include "tConfigurationGuard.h"

#include <mutex>
#include <new>

namespace nTOVAL100 {

namespace {

// Made on first use and never destroyed: configuration at any point of start-up or exit finds it.
std::recursive_mutex& configurationLock() {
  alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
  static std::recursive_mutex* const lock = new (storage) std::recursive_mutex;
  return *lock;
}

}  // namespace

tConfigurationGuard::tConfigurationGuard(bool engaged) : _engaged(engaged) {
  if (_engaged) configurationLock().lock();
}

tConfigurationGuard::~tConfigurationGuard() {
  if (_engaged) configurationLock().unlock();
}

}  // namespace nTOVAL100
