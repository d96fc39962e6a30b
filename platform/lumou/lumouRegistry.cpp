// The class registry: live registrations by name, in an intrusive list so that registering
// during static initialisation needs no allocation of its own.
#include <mutex>

#include "tClass.h"
#include "tClassImplementation.h"
#include "tObject.h"

namespace nLUMO100 {

namespace {

// Constant-initialised, so registrations from any module's static initialisers find them ready.
std::mutex gRegistryLock;
// Head of the chain that runs through each entry's own _next. The code here reads and changes both
// under gRegistryLock.
tClassImplementation* gFirst = nullptr;

// The second word of a class found by name.
constexpr std::uintptr_t kFoundByName = 1;

}  // namespace

tClassImplementation::tClassImplementation(const char* name, tObjectFactory factory, tObjectDeleter deleter,
                                           tClassID classID)
    : _name(name != nullptr ? name : ""), _factory(factory), _deleter(deleter), _classID(classID) {
  // Held across the duplicate scan and the insertion, so two threads registering the same name
  // cannot both pass the check.
  std::lock_guard<std::mutex> hold(gRegistryLock);
  for (tClassImplementation* entry = gFirst; entry != nullptr; entry = entry->_next) {
    if (entry->_name == _name) return;  // refused: the first registration stays
  }
  _next = gFirst;
  gFirst = this;
  // Set only once the entry is linked. The list holds this object's own address, so the object
  // must not move while registered.
  _registered = true;
}

tClassImplementation::~tClassImplementation() {
  // A refused duplicate was never linked, so its destruction leaves the first registration in
  // place.
  if (!_registered) return;
  std::lock_guard<std::mutex> hold(gRegistryLock);
  // Walks the links rather than the entries, so unlinking the first entry (link is &gFirst) and a
  // later one is the same assignment.
  for (tClassImplementation** link = &gFirst; *link != nullptr; link = &(*link)->_next) {
    if (*link == this) {
      *link = _next;
      break;
    }
  }
}

// The lock ends with the call, so the entry must outlive every use of the returned pointer,
// including through a tClass built from it.
const tClassImplementation* tClassImplementation::find(const std::string& name) {
  std::lock_guard<std::mutex> hold(gRegistryLock);
  for (tClassImplementation* entry = gFirst; entry != nullptr; entry = entry->_next) {
    if (entry->_name == name) return entry;
  }
  return nullptr;
}

tObject* tClassImplementation::newInstance(long& status) const {
  // A negative status is an earlier failure and keeps the factory from running; a positive warning
  // does not.
  if (status < 0) return nullptr;
  if (_factory == nullptr) {
    lumoFoldStatus(status, kLumoStatusClassNotFound);
    return nullptr;
  }
  return _factory(status);
}

void tClassImplementation::deleteInstance(tObject* object, long& status) const {
  // With a negative status the object is not deleted, so cleanup after a failure needs a fresh
  // status, as readObject passes.
  if (status < 0) return;
  if (_deleter == nullptr) {
    lumoFoldStatus(status, kLumoStatusClassNotFound);
    return;
  }
  _deleter(object, status);
}

tClass tClass::forName(const std::string& name, long& status) {
  if (status < 0) return tClass();
  const tClassImplementation* implementation = tClassImplementation::find(name);
  if (implementation == nullptr) {
    lumoFoldStatus(status, kLumoStatusClassNotFound);
    return tClass();
  }
  return tClass(implementation, kFoundByName);
}

std::string tClass::getName(long& status) const {
  if (status < 0) return std::string();
  if (_implementation == nullptr) {
    lumoFoldStatus(status, kLumoStatusClassNotFound);
    return std::string();
  }
  return _implementation->getName();
}

tObject* tClass::newInstance(long& status) const {
  if (status < 0) return nullptr;
  if (_implementation == nullptr) {
    lumoFoldStatus(status, kLumoStatusClassNotFound);
    return nullptr;
  }
  return _implementation->newInstance(status);
}

void tClass::deleteInstance(tObject* object, long& status) const {
  if (status < 0) return;
  if (_implementation == nullptr) {
    lumoFoldStatus(status, kLumoStatusClassNotFound);
    return;
  }
  _implementation->deleteInstance(object, status);
}

}  // namespace nLUMO100
