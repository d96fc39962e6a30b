#include "controlEndpoint.h"

#include <mutex>
#include <new>

#include "../support/internal/tLasting.h"
#include "../platform/moxMemory.h"

#include "tControlEndpoint.h"

namespace nTOVAL100 {

namespace {

constexpr char kComponent[] = "tovalu";
constexpr char kFile[] = "source/control/controlEndpoint";
// Where a failed open is reported from (the line of the setCode below).
constexpr unsigned long kLineOpenFailed = 39;

// Made on first use and never destroyed: the exit-time close finds it whenever it was made.
std::mutex& endpointLock() {
  static tLasting<std::mutex> lock;
  return lock.get();
}

tControlEndpoint* gEndpoint = nullptr;

}  // namespace

constexpr long tControlEndpoint::kStatusFolderRefused;
constexpr long tControlEndpoint::kStatusSystemRefused;

void openControlEndpoint(tStatus2& status) {
  if (status.getCode() < 0) return;
  const std::lock_guard<std::mutex> hold(endpointLock());
  if (gEndpoint != nullptr) return;
  long result = 0;
  gEndpoint = tControlEndpoint::open(result);
  if (gEndpoint == nullptr) status.setCode(result < 0 ? result : tControlEndpoint::kStatusSystemRefused, kComponent,
                                           kFile, kLineOpenFailed);
}

tControlEndpoint* tControlEndpoint::open(long& status) {
  void* object = _memNewUsingCRT(sizeof(tControlEndpoint), 0, nullptr);
  if (object == nullptr) {
    status = kMoxStatusMemoryNotAvailable;
    return nullptr;
  }
  auto* endpoint = new (object) tControlEndpoint;
  status = endpoint->_start();
  if (status < 0) {
    endpoint->~tControlEndpoint();
    _memDelete(object);
    return nullptr;
  }
  return endpoint;
}

void tControlEndpoint::close(bool processExit) {
  _stop(processExit);
  this->~tControlEndpoint();
  _memDelete(this);
}

void tControlEndpoint::closeCurrent(bool processExit) {
  const std::lock_guard<std::mutex> hold(endpointLock());
  if (gEndpoint == nullptr) return;
  gEndpoint->close(processExit);
  gEndpoint = nullptr;
}

void tControlEndpoint::holdForFork() { endpointLock().lock(); }

void tControlEndpoint::continueAfterFork(bool inChild) {
  endpointLock().unlock();
  if (inChild) closeCurrent(false);
}

void closeControlEndpoint() { tControlEndpoint::closeCurrent(false); }

bool controlEndpointIsOpen() {
  const std::lock_guard<std::mutex> hold(endpointLock());
  return gEndpoint != nullptr;
}

}  // namespace nTOVAL100
