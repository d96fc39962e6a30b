#include "controlEndpoint.h"

#include <mutex>
#include <new>

#include "../platform/moxMemory.h"

#include "tControlEndpoint.h"

namespace nTOVAL100 {

namespace {

constexpr char kComponent[] = "tovalu";
constexpr char kFile[] = "source/control/controlEndpoint";
constexpr unsigned long kLineOpenFailed = 28;

std::mutex& endpointLock() {
  static std::mutex lock;
  return lock;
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

void closeControlEndpoint() { tControlEndpoint::closeCurrent(false); }

bool controlEndpointIsOpen() {
  const std::lock_guard<std::mutex> hold(endpointLock());
  return gEndpoint != nullptr;
}

}  // namespace nTOVAL100
