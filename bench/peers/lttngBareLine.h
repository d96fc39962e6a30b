/* A bare LTTng-UST event with the fields of tovalu:line, written from C: the peer of the lttng
   destination's row. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Formats the text "measured value V reached limit L" as a C program would and writes one event. */
void tovaluBenchBareLine(const char* component, const char* componentVersion, const char* file, uint32_t lineNumber,
                         uint64_t threadId, uint32_t verbosity, uint32_t value, uint32_t limit);
/* The same event with a text made before. */
void tovaluBenchBareLineText(const char* component, const char* componentVersion, const char* file, uint32_t lineNumber,
                             uint64_t threadId, uint32_t verbosity, const char* text, uint32_t length);
/* Whether a session records tovalu_bench:line. */
int tovaluBenchBareIsEnabled(void);

#ifdef __cplusplus
}
#endif
