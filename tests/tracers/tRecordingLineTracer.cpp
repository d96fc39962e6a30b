/*
 * Implements a line tracer whose callbacks store events in one process-wide control object instead
 * of writing them to a log. Pieces of text gather in the calling thread's tPendingLineText until
 * write joins them with an event into one stored record, or drop discards them. The exported
 * function hands out either the tracer interface or that control object, by name.
 */
#include "tRecordingLineTracer.h"

#include <cstdio>
#include <cstring>

#include "platform/iLib.h"
#include "platform/tThreadUtility.h"
#include "trace/lineTracerInterface.h"
#include "../../platform/tracers/tPendingLineText.h"

namespace {

using nTOVAL100::tLineTracerEvent;
using nTOVAL100::tPendingLineText;
using tovaluTest::tRecordingTracerControl;

tRecordingTracerControl gControl;

int openTracer(char* reason, std::uint32_t reasonSize) {
  const std::lock_guard<std::mutex> guard(gControl.mutex);
  ++gControl.opens;
  // A nonempty openFailure makes open return 0 and leaves its text in reason, cut to reasonSize -
  // 1 characters when longer.
  if (gControl.openFailure.empty()) return 1;
  std::snprintf(reason, reasonSize, "%s", gControl.openFailure.c_str());
  return 0;
}

int isEnabled() { return gControl.enabled; }

void append(const char* text, std::uint32_t length) { tPendingLineText::ofThread().append(text, length); }

void write(const tLineTracerEvent* event) {
  tLineTracerEvent whole = *event;
  tPendingLineText::ofThread().complete(whole);
  // The record copies the text by its length before the pending text is cleared, so it does not
  // depend on that buffer afterwards.
  tovaluTest::tRecordedEvent recorded{whole.component,
                                      whole.componentVersion,
                                      whole.file,
                                      whole.lineNumber,
                                      tThreadUtility::getCurrentThreadId(),
                                      whole.verbosity,
                                      whole.kind,
                                      whole.nesting,
                                      std::string(whole.text, whole.textLength)};
  tPendingLineText::ofThread().clear();
  // Locked only for the shared vector; the steps before it work on locals and this thread's
  // pending text.
  const std::lock_guard<std::mutex> guard(gControl.mutex);
  gControl.events.push_back(recorded);
}

void drop() { tPendingLineText::ofThread().clear(); }

const nTOVAL100::tLineTracerInterface kInterface{
    nTOVAL100::kLineTracerInterfaceVersion, &openTracer, &isEnabled, &append, &write, &drop};

}  // namespace

extern "C" MOX_MODULE_EXPORT void* moxModuleGetInterface(const char* name, unsigned int) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, nTOVAL100::kLineTracerInterfaceName) == 0) {
    return const_cast<nTOVAL100::tLineTracerInterface*>(&kInterface);
  }
  if (std::strcmp(name, tovaluTest::kRecordingTracerControl) == 0) return &gControl;
  return nullptr;
}
