// What a system-tracer module (tovalu_lttng on Linux, tovalu_etw on Windows) offers the trace: one
// typed event per trace line. The module is loaded through the platform's module loading and asked
// for the interface kLineTracerInterfaceName; the table stays valid while the process runs.
#pragma once

#include <cstdint>

namespace nTOVAL100 {

constexpr const char* kLineTracerInterfaceName = "nTOVAL100://nLineTracer";
constexpr std::uint32_t kLineTracerInterfaceVersion = 1;

// Kinds of line, as the event's kind field gives them.
enum tLineTracerKind : std::uint32_t { kLinePlain = 0, kLineBlockEntry = 1, kLineBlockExit = 2 };

// One line. Texts are NUL-terminated and never null, except text, which has textLength bytes. The
// event's thread id is the calling thread's, which the module adds (it can keep it per thread).
struct tLineTracerEvent {
  const char* component;
  const char* componentVersion;
  const char* file;
  std::uint32_t lineNumber;
  std::uint32_t verbosity;
  std::uint32_t kind;
  std::int32_t nesting;
  const char* text;
  std::uint32_t textLength;
};

extern "C" {
struct tLineTracerInterface {
  std::uint32_t version;  // kLineTracerInterfaceVersion
  // Makes the tracer ready. 0, with the reason in reason (reasonSize bytes, NUL-terminated), when
  // events cannot reach any recorder.
  int (*open)(char* reason, std::uint32_t reasonSize);
  // Whether some recorder takes the event now; read on every line, so it is one load.
  int (*isEnabled)();
  // Keeps text of the calling thread's line that is not complete yet (a long line reaches the
  // destination in chunks); write adds its own text to it and sends the whole.
  void (*append)(const char* text, std::uint32_t length);
  // Sends one event; drop forgets what append kept.
  void (*write)(const tLineTracerEvent* event);
  void (*drop)();
};
}

}  // namespace nTOVAL100
