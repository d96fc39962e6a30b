/* The bare LTTng-UST tracepoint of the peer benchmark: tovalu_bench:line, with the fields of
   tovalu:line. */
#undef LTTNG_UST_TRACEPOINT_PROVIDER
#define LTTNG_UST_TRACEPOINT_PROVIDER tovalu_bench

#undef LTTNG_UST_TRACEPOINT_INCLUDE
#define LTTNG_UST_TRACEPOINT_INCLUDE "tovaluBenchProvider.h"

#if !defined(TOVALU_BENCH_PROVIDER_H) || defined(LTTNG_UST_TRACEPOINT_HEADER_MULTI_READ)
#define TOVALU_BENCH_PROVIDER_H

#include <lttng/tracepoint.h>
#include <stdint.h>

LTTNG_UST_TRACEPOINT_ENUM(tovalu_bench, line_kind,
                          LTTNG_UST_TP_ENUM_VALUES(lttng_ust_field_enum_value("plain", 0)
                                                       lttng_ust_field_enum_value("entry", 1)
                                                           lttng_ust_field_enum_value("exit", 2)))

LTTNG_UST_TRACEPOINT_EVENT(
    tovalu_bench, line,
    LTTNG_UST_TP_ARGS(const char*, component, const char*, component_version, const char*, file, uint32_t,
                      line_number, uint64_t, thread_id, uint32_t, verbosity, uint32_t, kind, int32_t, nesting,
                      const char*, text, uint32_t, text_length),
    LTTNG_UST_TP_FIELDS(lttng_ust_field_string(component, component)
                            lttng_ust_field_string(component_version, component_version)
                                lttng_ust_field_string(file, file)
                                    lttng_ust_field_integer(uint32_t, line_number, line_number)
                                        lttng_ust_field_integer(uint64_t, thread_id, thread_id)
                                            lttng_ust_field_integer(uint32_t, verbosity, verbosity)
                                                lttng_ust_field_enum(tovalu_bench, line_kind, uint8_t, kind, kind)
                                                    lttng_ust_field_integer(int32_t, nesting, nesting)
                                                        lttng_ust_field_sequence_text(char, text, text, uint32_t,
                                                                                      text_length)))

#endif

#include <lttng/tracepoint-event.h>
