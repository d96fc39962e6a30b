#include "controlEndpoint.h"

#include <new>

#include "../support/internal/tNeverDestroyed.h"
#include "../support/tLock.h"
#include "../platform/moxMemory.h"

#include "tControlEndpoint.h"

namespace nTOVAL100 {

namespace {

constexpr char kComponent[] = "tovalu";
constexpr char kFile[] = "source/control/controlEndpoint";

// The open endpoint and its lock, never destroyed: the exit-time close finds them. Constant-
// initialised where the mutex is (POSIX); on Windows only DllMain and later calls reach them.
struct tEndpointSlot {
  tLock lock;
  tControlEndpoint* endpoint TOVALU_GUARDED_BY(lock) = nullptr;
};
tNeverDestroyed<tEndpointSlot> gSlot;

}  // namespace

constexpr long tControlEndpoint::kStatusFolderRefused;
constexpr long tControlEndpoint::kStatusSystemRefused;

void openControlEndpoint(tStatus2& status) {
  if (status.getCode() < 0) return;
  const tLock::tHold hold(gSlot.get().lock);
  if (gSlot.get().endpoint != nullptr) return;
  long result = 0;
  gSlot.get().endpoint = tControlEndpoint::open(result);
  if (gSlot.get().endpoint == nullptr) {
    status.setCode(result < 0 ? result : tControlEndpoint::kStatusSystemRefused, kComponent, kFile, __LINE__);
  }
}

tControlEndpoint* tControlEndpoint::open(long& status) {
  void* object = _memNewUsingCRT(sizeof(tControlEndpoint), 0, nullptr);
  if (object == nullptr) {
    status = kMoxStatusMemoryNotAvailable;
    return nullptr;
  }
  auto* endpoint = new (object) tControlEndpoint;
  status = endpoint->_start();
  // The object was built by placement new in memory from _memNewUsingCRT, so it is destroyed by
  // hand before that memory goes back.
  if (status < 0) {
    endpoint->~tControlEndpoint();
    _memDelete(object);
    return nullptr;
  }
  return endpoint;
}

// Frees the object itself, so the caller must not touch it afterwards.
void tControlEndpoint::close(bool processExit) {
  _stop(processExit);
  this->~tControlEndpoint();
  _memDelete(this);
}

void tControlEndpoint::closeCurrent(bool processExit) {
  const tLock::tHold hold(gSlot.get().lock);
  if (gSlot.get().endpoint == nullptr) return;
  gSlot.get().endpoint->close(processExit);
  gSlot.get().endpoint = nullptr;
}

// Held from before the fork until after it, across two calls the analysis cannot pair.
void tControlEndpoint::holdForFork() TOVALU_NO_THREAD_SAFETY_ANALYSIS { gSlot.get().lock.lock(); }

void tControlEndpoint::continueAfterFork(bool inChild) TOVALU_NO_THREAD_SAFETY_ANALYSIS {
  gSlot.get().lock.unlock();
  if (inChild) closeCurrent(false);
}

void closeControlEndpoint() { tControlEndpoint::closeCurrent(false); }

bool controlEndpointIsOpen() {
  const tLock::tHold hold(gSlot.get().lock);
  return gSlot.get().endpoint != nullptr;
}

}  // namespace nTOVAL100
