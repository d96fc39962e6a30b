// A plug-in that owns a buffer destination: loading it makes the destination current, unloading
// it destroys the destination (and then unmaps the plug-in) while other threads of the process
// trace. Once the destination's destructor has returned, no line may write into its buffer.
#include "lateWriteCheck.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"

namespace {

char gBuffer[1 << 16];
long gIndex = 0;

lateWriteCheck::tLateWriteCheck gLateWriteCheck(gIndex, "plug-in's buffer");

nTOVAL100::tCTFTraceDestination gDestination{gBuffer, gIndex, sizeof gBuffer, nullptr};

struct tInstall {
  tInstall() { nTOVAL100::tTrace::getInstance().setDestination(gDestination); }
} gInstall;

}  // namespace
