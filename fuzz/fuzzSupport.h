// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "moxuTesting.h"
#include "trace/tTraceDestinationBase.h"

namespace tovaluFuzz {

// Stops the run with a message when a property of the code under test does not hold; libFuzzer
// then keeps the input as a crash.
#define TOVALU_FUZZ_CHECK(condition)                                                     \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// The fuzz input as a NUL-terminated text (a NUL inside the input ends the text early).
inline std::string inputText(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size).c_str();
}

// A destination that takes every line and keeps nothing.
class tDroppingTraceDestination : public nTOVAL100::tTraceDestinationBase {
 public:
  iTraceDestination& put(const char*, unsigned int) override { return *this; }
  using tTraceDestinationBase::put;
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override {
    return inquireText(" --destination drop", buffer, size, needed);
  }
  const char* getDescription() const override { return "dropping destination"; }
};

// Keeps the platform's debugger output in memory (and drops it after every input), so messages
// of the code under test neither flood the terminal nor pile up.
inline void captureDebugOutput() {
  static const bool once = [] {
    moxuTesting::captureDebugOutput(true);
    return true;
  }();
  static_cast<void>(once);
  static_cast<void>(moxuTesting::takeDebugOutput());
}

// Checks that an input left no platform block behind.
class tLeakCheck {
 public:
  tLeakCheck() : _before(moxuTesting::liveBlockCount()) {}
  ~tLeakCheck() { TOVALU_FUZZ_CHECK(moxuTesting::liveBlockCount() == _before); }
  tLeakCheck(const tLeakCheck&) = delete;
  tLeakCheck& operator=(const tLeakCheck&) = delete;

 private:
  long _before;
};

// An input whose first byte is 0xF0 or above makes one allocation fail: the first byte picks
// which (1 to 16 from now), and the rest of the input is what the target reads. Other inputs are
// read whole and nothing fails. The failure ends with the object.
class tAllocationFault {
 public:
  tAllocationFault(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0 || data[0] < 0xF0) return;
    _active = true;
    moxuTesting::failNthAllocation(data[0] - 0xEFu);
    ++data;
    --size;
  }
  ~tAllocationFault() { moxuTesting::resetAllocationFaults(); }
  tAllocationFault(const tAllocationFault&) = delete;
  tAllocationFault& operator=(const tAllocationFault&) = delete;

  bool active() const { return _active; }

 private:
  bool _active = false;
};

}  // namespace tovaluFuzz
