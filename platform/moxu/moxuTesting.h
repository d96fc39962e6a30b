// Test controls of the platform layer stand-in. Only tests include this header; the library never
// calls these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../../source/platform/iBus.h"
#include "../../source/platform/moxDiagnostics.h"
#include "../../source/platform/moxExport.h"

namespace moxuTesting {

// --- memory -----------------------------------------------------------------------------------
// Makes the nth allocation from now fail (1 is the next one); the ones before and after succeed.
MOXU_API void failNthAllocation(unsigned long n);
// Makes the nth allocation from now (1 is the next one) wait milliseconds before it is made, so
// that a test can hold a thread inside an allocation (0 for n: none).
MOXU_API void stallNthAllocation(unsigned long n, unsigned int milliseconds);
// Makes every allocation after the next n succeed-then-fail: n succeed, all later ones fail.
MOXU_API void failAllocationsAfter(unsigned long n);
// Ends any fault injection.
MOXU_API void resetAllocationFaults();
// Allocations made (successful or not) and blocks still live. They are counted from the first
// call of any memory control on (fault injection or one of these reads) and no longer cost the
// allocations of a process that never calls one: compare a read with an earlier one.
MOXU_API unsigned long allocationCount();
MOXU_API long liveBlockCount();
// The largest size asked for (successful or not) since the last call (counted from the first one).
MOXU_API std::size_t takeLargestAllocation();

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
  // The callback passed along. The log only records it: the module calls it itself.
  tPackageEventCallback callback;
};
MOXU_API std::vector<tLoggedEvent> takeLoggedEvents();
MOXU_API std::vector<tPackageEvent> takePackageEvents();

// --- port access --------------------------------------------------------------------------------
// A bus that records every register access and answers reads from a script. While one is
// installed, busNewBusObject hands it out instead of the UART model, and busDeleteBusObject only
// counts its deletion (the test owns it).
class MOXU_API tBusDouble final : public iBus {
 public:
  struct tAccess {
    bool write;
    std::uint32_t handle;
    unsigned int port;
    unsigned int value;  // the value written, or the value a read returned
    unsigned int flags;
    bool operator==(const tAccess& other) const {
      return write == other.write && handle == other.handle && port == other.port && value == other.value &&
             flags == other.flags;
    }
  };

  tBusDouble();
  ~tBusDouble() override;

  std::uint32_t openHandle(unsigned int a, unsigned int b, unsigned int c, unsigned int d) override;
  void writeRegister(std::uint32_t handle, unsigned int port, unsigned int value, unsigned int flags) override;
  unsigned int readRegister(std::uint32_t handle, unsigned int port, unsigned int flags) override;
  void closeHandle(std::uint32_t& handle) override;

  // The next reads of port return these values in order; then the port's steady value again.
  void scriptReads(unsigned int port, std::vector<unsigned int> values);
  // The value port reads once its script is used up. Initially the line status register (0x3FD)
  // reads 0x60 (transmitter empty), the modem status register (0x3FE) 0xB0 (DCD, DSR, CTS), and
  // every other port 0.
  void setSteadyRead(unsigned int port, unsigned int value);

  // What openHandle returns (0 makes it fail).
  std::uint32_t handleToGive = 1;

  std::vector<tAccess> accesses;
  unsigned int opens = 0;
  unsigned int closes = 0;
  unsigned int deletions = 0;

  // The values written to port, in order.
  std::vector<unsigned int> writesTo(unsigned int port) const;
  // How often port was read.
  unsigned int readsOf(unsigned int port) const;

 private:
  std::map<unsigned int, std::deque<unsigned int>> _scripts;
  std::map<unsigned int, unsigned int> _steady;
};

// Installs bus as the one busNewBusObject hands out; null returns to the UART model.
MOXU_API void installBusDouble(tBusDouble* bus);
// Makes the next busNewBusObject return null.
MOXU_API void failNextBusObject();

}  // namespace moxuTesting
