// The stand-in's own locks around a fork: taken before it, so that no thread of the parent is
// inside what they guard when the child is made, and given back on both sides after it. Locks
// that the library opened (iSync) and that a thread the child lacks holds are made free in the
// child. Internal to the stand-in.
#pragma once

namespace moxuFork {

// The lock table and the locks opened through it (moxSync.cpp).
void holdLocks();
void releaseLocks(bool inChild);
// The debugger output (moxDiagnostics.cpp).
void holdDebugOutput();
void releaseDebugOutput();
// The process-wide barrier's fallback (posix/moxProcessBarrier.cpp; nothing elsewhere).
void holdBarrier();
void releaseBarrier();

}  // namespace moxuFork
