// A stand-in line tracer module for tests: it keeps every event it is sent, so a test in the same
// process reads them back. Built as tovalu_lttng and as tovalu_etw in a folder of their own, which a
// test puts in MOXU_MODULE_PATH while the destination loads its module.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tovaluTest {

struct tRecordedEvent {
  std::string component;
  std::string componentVersion;
  std::string file;
  std::uint32_t lineNumber;
  std::uint64_t threadId;
  std::uint32_t verbosity;
  std::uint32_t kind;
  std::int32_t nesting;
  std::string text;
};

// What the module offers a test under kRecordingTracerControl.
struct tRecordingTracerControl {
  std::mutex mutex;
  std::vector<tRecordedEvent> events;
  // Whether a recorder takes the event; open fails with openFailure when it is not empty.
  int enabled = 1;
  std::string openFailure;
  unsigned int opens = 0;
};

constexpr const char* kRecordingTracerControl = "tovaluTest://nRecordingTracerControl";

}  // namespace tovaluTest
