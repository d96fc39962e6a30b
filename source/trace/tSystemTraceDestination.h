// A trace destination that hands every line, as one typed event, to the system's own tracer:
// LTTng on Linux (event tovalu:line), ETW on Windows (provider tovalu). The tracer is reached
// through a module of its own (tovalu_lttng, tovalu_etw), loaded on the first open, so that the
// library itself links no tracer and starts none of its threads in a process that does not use it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tTraceDestinationBase.h"
#include "tLineFields.h"

namespace nTOVAL100 {

struct tLineTracerInterface;

class TOVALU_API tSystemTraceDestination : public tTraceDestinationBase {
 public:
  enum tTracer : std::uint32_t { kLttng = 0, kEtw = 1 };

  // The destination of a tracer; it lives as long as the process (a line on another thread may
  // still reach it while the process ends).
  static tSystemTraceDestination& getInstance(tTracer tracer);
  // The tracer a destination name ("lttng", "etw") selects; false for any other name.
  static bool tracerNamed(const char* name, tTracer* tracer);

  // A chunk of the line the calling thread is writing. The trace writes no prefix text for this
  // destination; the chunks are kept until the line ends and then sent as one event whose fields
  // are the prefix's parts (a line without a prefix, such as the trace's own messages, has empty
  // fields). A line whose event no recording session wants costs a test of the event and is dropped.
  iTraceDestination& put(const char* text) override;
  // Text put into the destination directly (not through the trace): each text that ends with a
  // line feed ends an event.
  iTraceDestination& put(const char* text, unsigned int length) override;
  // " --destination lttng" or " --destination etw".
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  // Loads the tracer's module (once) and opens it. Fails, with a finding that says why, when the
  // module is absent or its tracer cannot record (no LTTng session daemon).
  unsigned long open() override;
  void close() override;
  // "LTTng event tovalu:line" or "ETW provider tovalu".
  const char* getDescription() const override;
  // configure is the base's: the destination takes no arguments (the option reader says so of any
  // it is handed).

  // The tracer's name as the destination option gives it.
  const char* name() const;
  bool isOpen() const { return _open.load(std::memory_order_acquire) != nullptr; }

  constexpr explicit tSystemTraceDestination(tTracer tracer) : _tracer(tracer) {}
  ~tSystemTraceDestination() override = default;
  tSystemTraceDestination(const tSystemTraceDestination&) = delete;
  tSystemTraceDestination& operator=(const tSystemTraceDestination&) = delete;

 private:
  void _takeLine(const tLineTracerInterface& tracer, tLineFields::tRecord& record, const char* chunk);
  void _takeText(const tLineTracerInterface& tracer, const char* text, std::size_t length);
  void _sayDisabled();

  const tTracer _tracer;
  // The module's table once loaded (the module stays loaded), and the table while open.
  const tLineTracerInterface* _loaded = nullptr;
  std::atomic<const tLineTracerInterface*> _open{nullptr};
  // Whether this open has said that no session records the event.
  std::atomic<bool> _disabledSaid{false};
};

}  // namespace nTOVAL100
