// Trace macros for components: a prefixed line with the component's name and version and the
// caller's file and line, on the process-wide trace.
//
//   #define TVL_COMPONENT_NAME "mydriver"
//   #include "trace/tovaluTrace.h"
//
//   TVL_TRACE(100).put("channel ").put(channel).put(" opened").endl();
//
// A TVL_TRACE statement is one whole line: end it with endl() in the same statement. The text of a
// line that is not written (filtered out, trace off) is not evaluated; the line is still started
// and ended, so nesting, time deltas and the line lock stay as for any line.
//
// Defining TVL_TRACE_COMPILED_OUT before including this header turns the trace and block macros
// into statements that run nothing; their arguments are still compiled, so they stay correct.
// The contract macros have their own switch (TVL_CONTRACTS_COMPILED_OUT, tovaluContracts.h).
#pragma once

#include "../tovaluComponent.h"
#include "tBlockTracer.h"
#include "tTrace.h"
#include "tTraceStatement.h"

#define TVL_TRACE_CONCAT_INNER_(a, b) a##b
#define TVL_TRACE_CONCAT_(a, b) TVL_TRACE_CONCAT_INNER_(a, b)

// The prefix of a plain line of the component on onTrace.
#define TVL_TRACE_PREFIX_(onTrace, verbosity)                                                     \
  (onTrace).putPrefix(TVL_COMPONENT_NAME, TVL_COMPONENT_VERSION, __LINE__, __FILE__, (verbosity), \
                      ::nTOVAL100::tTrace::kTraceLine)

// The constructor call of a block tracer on the process-wide trace.
#define TVL_TRACE_BLOCK_ARGUMENTS_(verbosity, name, object, status)                                  \
  (const_cast<char*>(static_cast<const char*>(TVL_COMPONENT_NAME)), TVL_COMPONENT_VERSION, __LINE__, \
   const_cast<char*>(static_cast<const char*>(__FILE__)), (verbosity),                               \
   const_cast<char*>(static_cast<const char*>(name)), (object), (status), ::nTOVAL100::tTrace::getInstance())

#if defined(TVL_TRACE_COMPILED_OUT)

// Statements that never run; the line's text and the block tracer's arguments are still compiled.
#  define TVL_TRACE_TO(onTrace, verbosity) \
    while (false) TVL_TRACE_PREFIX_(onTrace, verbosity)
#  define TVL_TRACE_BLOCK_TRACER_(verbosity, name, object, status) \
    static_cast<void>(sizeof(::nTOVAL100::tBlockTracer TVL_TRACE_BLOCK_ARGUMENTS_(verbosity, name, object, status)))

#else

// Starts a plain line of the given verbosity on onTrace; the caller appends text and ends it with
// endl(), all of it run only when the line is written.
#  define TVL_TRACE_TO(onTrace, verbosity)                                                       \
    for (::nTOVAL100::tTraceStatement tvlTraceStatement_(TVL_TRACE_PREFIX_(onTrace, verbosity)); \
         tvlTraceStatement_.writesLine();)                                                       \
    tvlTraceStatement_.trace()

// A block tracer on the process-wide trace that lives to the end of the enclosing block. Its name
// and status pointer are taken once, at entry: the exit line needs them whether or not the entry
// line was written.
#  define TVL_TRACE_BLOCK_TRACER_(verbosity, name, object, status)         \
    ::nTOVAL100::tBlockTracer TVL_TRACE_CONCAT_(tvlBlockTracer_, __LINE__) \
        TVL_TRACE_BLOCK_ARGUMENTS_(verbosity, name, object, status)

#endif

// Starts a plain line of the given verbosity on the process-wide trace.
#define TVL_TRACE(verbosity) TVL_TRACE_TO(::nTOVAL100::tTrace::getInstance(), verbosity)

#define TVL_TRACE_BLOCK(verbosity, name) TVL_TRACE_BLOCK_TRACER_(verbosity, name, nullptr, static_cast<long*>(nullptr))
#define TVL_TRACE_BLOCK_STATUS(verbosity, name, status) TVL_TRACE_BLOCK_TRACER_(verbosity, name, nullptr, status)
#define TVL_TRACE_METHOD(verbosity, name, status) \
  TVL_TRACE_BLOCK_TRACER_(verbosity, name, const_cast<void*>(static_cast<const void*>(this)), status)
