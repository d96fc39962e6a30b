/* The bare LTTng-UST tracepoint of the peer benchmark: tovalu_bench:line, with the fields of
   tovalu:line. */
#undef LTTNG_UST_TRACEPOINT_PROVIDER
#define LTTNG_UST_TRACEPOINT_PROVIDER tovalu_bench

#undef LTTNG_UST_TRACEPOINT_INCLUDE
#define LTTNG_UST_TRACEPOINT_INCLUDE "tovaluBenchProvider.h"

#if !defined(TOVALU_BENCH_PROVIDER_H) || defined(LTTNG_UST_TRACEPOINT_HEADER_MULTI_READ)
#  define TOVALU_BENCH_PROVIDER_H

#  include <lttng/tracepoint.h>
#  include <stdint.h>

#  include "../../platform/tracers/lttng/tovaluLineEvent.h"

LTTNG_UST_TRACEPOINT_ENUM(tovalu_bench, line_kind, TOVALU_LINE_KIND_VALUES)

LTTNG_UST_TRACEPOINT_EVENT(tovalu_bench, line, TOVALU_LINE_EVENT_ARGS, TOVALU_LINE_EVENT_FIELDS(tovalu_bench))

#endif

#include <lttng/tracepoint-event.h>
