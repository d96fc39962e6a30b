// Trace macros for components: a prefixed line with the component's name and version and the
// caller's file and line, on the process-wide trace.
//
//   #define TVL_COMPONENT_NAME "mydriver"
//   #include "trace/tovaluTrace.h"
//
//   TVL_TRACE(100).put("channel ").put(channel).put(" opened").endl();
#pragma once

#include "../tovaluComponent.h"
#include "tBlockTracer.h"
#include "tTrace.h"

// Starts a plain line of the given verbosity; the caller appends text and ends it with endl().
#define TVL_TRACE(verbosity)                                                                          \
  ::nTOVAL100::tTrace::getInstance().putPrefix(TVL_COMPONENT_NAME, TVL_COMPONENT_VERSION, __LINE__, __FILE__, \
                                               (verbosity), ::nTOVAL100::tTrace::kTraceLine)

#define TVL_TRACE_CONCAT_INNER_(a, b) a##b
#define TVL_TRACE_CONCAT_(a, b) TVL_TRACE_CONCAT_INNER_(a, b)

// A block tracer on the process-wide trace that lives to the end of the enclosing block.
#define TVL_TRACE_BLOCK_TRACER_(verbosity, name, object, status)                                          \
  ::nTOVAL100::tBlockTracer TVL_TRACE_CONCAT_(tvlBlockTracer_, __LINE__)(                                 \
      const_cast<char*>(static_cast<const char*>(TVL_COMPONENT_NAME)), TVL_COMPONENT_VERSION, __LINE__,  \
      const_cast<char*>(static_cast<const char*>(__FILE__)), (verbosity),                                 \
      const_cast<char*>(static_cast<const char*>(name)), (object), (status), ::nTOVAL100::tTrace::getInstance())

#define TVL_TRACE_BLOCK(verbosity, name) TVL_TRACE_BLOCK_TRACER_(verbosity, name, nullptr, static_cast<long*>(nullptr))
#define TVL_TRACE_BLOCK_STATUS(verbosity, name, status) TVL_TRACE_BLOCK_TRACER_(verbosity, name, nullptr, status)
#define TVL_TRACE_METHOD(verbosity, name, status) \
  TVL_TRACE_BLOCK_TRACER_(verbosity, name, const_cast<void*>(static_cast<const void*>(this)), status)
