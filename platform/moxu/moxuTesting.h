// Test controls of the platform layer stand-in. Only tests include this header; the library never
// calls these functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../source/platform/iBus.h"
#include "../../source/platform/moxExport.h"

namespace moxuTesting {

// --- memory -----------------------------------------------------------------------------------
// Makes the nth allocation from now fail (1 is the next one); the ones before and after succeed.
MOXU_API void failNthAllocation(unsigned long n);
// Makes every allocation after the next n succeed-then-fail: n succeed, all later ones fail.
MOXU_API void failAllocationsAfter(unsigned long n);
// Ends any fault injection.
MOXU_API void resetAllocationFaults();
// Allocations made (successful or not) and blocks still live, counted over the whole process.
MOXU_API unsigned long allocationCount();
MOXU_API long liveBlockCount();

// --- locks ------------------------------------------------------------------------------------
// Makes the next syncOpen fail.
MOXU_API void failNextSyncOpen();

// --- debugger output --------------------------------------------------------------------------
// While capturing, ssprintf text goes to a buffer instead of the configured output.
MOXU_API void captureDebugOutput(bool on);
// The captured text since the last call; the buffer is emptied.
MOXU_API std::string takeDebugOutput();
// Each ssprintf call as one piece, since the last call; the buffer is emptied.
MOXU_API std::vector<std::string> takeDebugOutputPieces();

// --- halt -------------------------------------------------------------------------------------
MOXU_API unsigned long haltCount();

// --- event logs -------------------------------------------------------------------------------
struct tLoggedEvent {
  std::string source;
  std::string location;
  unsigned int value;
  std::string text;
  std::string message;  // the formatted text
};
struct tPackageEvent {
  unsigned int event;
  std::string moduleName;
  std::string versionText;
  std::string callbackName;
};
MOXU_API std::vector<tLoggedEvent> takeLoggedEvents();
MOXU_API std::vector<tPackageEvent> takePackageEvents();

}  // namespace moxuTesting
