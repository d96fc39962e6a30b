/* The arguments and fields of the trace line event, for a provider header to define the event
   with: the library's provider (tovalu:line) and the peer benchmark's bare one share them. */
#ifndef TOVALU_LINE_EVENT_H
#define TOVALU_LINE_EVENT_H

/* Labels for the numeric kind. The event stores the number and a trace reader shows the label, so
   a line written with kind 1 appears as "entry". The numbers must stay in step with those the
   caller passes as kind. */
#define TOVALU_LINE_KIND_VALUES                                                                          \
  LTTNG_UST_TP_ENUM_VALUES(lttng_ust_field_enum_value("plain", 0) lttng_ust_field_enum_value("entry", 1) \
                               lttng_ust_field_enum_value("exit", 2))

/* Type and name pairs, matched by position with the values given to lttng_ust_do_tracepoint, so a
   change of order here must be made at each call too. There are ten pairs, the most an LTTng-UST
   event takes. */
#define TOVALU_LINE_EVENT_ARGS                                                                                        \
  LTTNG_UST_TP_ARGS(const char*, component, const char*, component_version, const char*, file, uint32_t, line_number, \
                    uint64_t, thread_id, uint32_t, verbosity, uint32_t, kind, int32_t, nesting, const char*, text,    \
                    uint32_t, text_length)

/* The text is a sequence with its own length because text gathered from chunks has no terminating
   null; the string fields are read up to theirs. The kind arrives as 32 bits and is stored in 8,
   enough for the labels 0 to 2. */
#define TOVALU_LINE_EVENT_FIELDS(provider)                                                                       \
  LTTNG_UST_TP_FIELDS(                                                                                           \
      lttng_ust_field_string(component, component) lttng_ust_field_string(component_version, component_version)  \
          lttng_ust_field_string(file, file) lttng_ust_field_integer(uint32_t, line_number, line_number)         \
              lttng_ust_field_integer(uint64_t, thread_id, thread_id) lttng_ust_field_integer(                   \
                  uint32_t, verbosity, verbosity) lttng_ust_field_enum(provider, line_kind, uint8_t, kind, kind) \
                  lttng_ust_field_integer(int32_t, nesting, nesting)                                             \
                      lttng_ust_field_sequence_text(char, text, text, uint32_t, text_length))

#endif
