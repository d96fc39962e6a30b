/*
 * Writes the tovalu_bench:line event from C, with text formatted per call or made before; both
 * defines must precede the provider header, which then generates the probes and the tracepoint
 * definition here.
 */
#define LTTNG_UST_TRACEPOINT_CREATE_PROBES
#define LTTNG_UST_TRACEPOINT_DEFINE
#include "tovaluBenchProvider.h"

#include <stdio.h>

#include "lttngBareLine.h"

void tovaluBenchBareLine(const char* component, const char* componentVersion, const char* file, uint32_t lineNumber,
                         uint64_t threadId, uint32_t verbosity, uint32_t value, uint32_t limit) {
  /* Tested before snprintf, so an event that is not recorded costs no formatting. */
  if (!lttng_ust_tracepoint_enabled(tovalu_bench, line)) return;
  char text[64];
  const int length = snprintf(text, sizeof text, "measured value %u reached limit %u", value, limit);
  /* The do_ form does not repeat the enabled test above. Two ten-digit values give 50 characters,
     so length stays below the 64 bytes of text. */
  lttng_ust_do_tracepoint(tovalu_bench, line, component, componentVersion, file, lineNumber, threadId, verbosity, 0, 0,
                          text, (uint32_t)length);
}

int tovaluBenchBareIsEnabled(void) { return lttng_ust_tracepoint_enabled(tovalu_bench, line) ? 1 : 0; }

void tovaluBenchBareLineText(const char* component, const char* componentVersion, const char* file, uint32_t lineNumber,
                             uint64_t threadId, uint32_t verbosity, const char* text, uint32_t length) {
  /* This form tests for itself whether the event is enabled. */
  lttng_ust_tracepoint(tovalu_bench, line, component, componentVersion, file, lineNumber, threadId, verbosity, 0, 0,
                       text, length);
}
