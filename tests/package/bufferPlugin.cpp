// A plug-in that owns a buffer destination: loading it makes the destination current, unloading
// it destroys the destination (and then unmaps the plug-in) while other threads of the process
// trace. Once the destination's destructor has returned, no line may write into its buffer: the
// check after it ends the process (exit code 5) when the buffer's index still moves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"

namespace {

char gBuffer[1 << 16];
long gIndex = 0;

// Destroyed after the destination (it is built before it).
struct tLateWriteCheck {
  ~tLateWriteCheck() {
    const long index = __atomic_load_n(&gIndex, __ATOMIC_SEQ_CST);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (__atomic_load_n(&gIndex, __ATOMIC_SEQ_CST) == index) return;
    std::fprintf(stderr, "a line wrote into the plug-in's buffer after its destination was destroyed\n");
    std::_Exit(5);
  }
} gLateWriteCheck;

nTOVAL100::tCTFTraceDestination gDestination{gBuffer, gIndex, sizeof gBuffer, nullptr};

struct tInstall {
  tInstall() { nTOVAL100::tTrace::getInstance().setDestination(gDestination); }
} gInstall;

}  // namespace
