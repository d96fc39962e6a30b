// The LTTng-UST provider of the trace: one event tovalu:line per trace line.
#undef LTTNG_UST_TRACEPOINT_PROVIDER
#define LTTNG_UST_TRACEPOINT_PROVIDER tovalu

#undef LTTNG_UST_TRACEPOINT_INCLUDE
// LTTng's tracepoint-event.h includes this header again by this name, several times with different
// macro meanings, so the name must resolve on the include path.
#define LTTNG_UST_TRACEPOINT_INCLUDE "tovaluLttngProvider.h"

#if !defined(TOVALU_LTTNG_PROVIDER_H) || defined(LTTNG_UST_TRACEPOINT_HEADER_MULTI_READ)
#  define TOVALU_LTTNG_PROVIDER_H

#  include <lttng/tracepoint.h>
#  include <stdint.h>

#  include "tovaluLineEvent.h"

// Declared before the event, whose kind field refers to line_kind under the same provider.
LTTNG_UST_TRACEPOINT_ENUM(tovalu, line_kind, TOVALU_LINE_KIND_VALUES)

LTTNG_UST_TRACEPOINT_EVENT(tovalu, line, TOVALU_LINE_EVENT_ARGS, TOVALU_LINE_EVENT_FIELDS(tovalu))

#endif

#include <lttng/tracepoint-event.h>
