// Registers the stand-in's fork handlers when it is loaded, before any library built on it can
// register its own: the stand-in's locks are innermost, so they are taken last before a fork.
#include "moxFork.h"

#include "moxSystem.h"

namespace {

void prepare() {
  moxuFork::holdLocks();
  moxuFork::holdDebugOutput();
  moxuFork::holdBarrier();
}

void parent() {
  moxuFork::releaseBarrier();
  moxuFork::releaseDebugOutput();
  moxuFork::releaseLocks(false);
}

void child() {
  moxuFork::releaseBarrier();
  moxuFork::releaseDebugOutput();
  moxuFork::releaseLocks(true);
}

struct tForkHandlers {
  tForkHandlers() { moxuSystem::atFork(&prepare, &parent, &child); }
} gForkHandlers;

}  // namespace
