// Must not compile: the arguments of putf are checked against its format like those of printf.
// Built only by the trace_putf_format_checked test, which expects the compiler to reject it.
#include "trace/tTrace.h"

void traceWithSwappedArguments(nTOVAL100::tTrace& trace) { trace.putf("%s %d", 42, "x"); }
