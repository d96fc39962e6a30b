// How a component names itself to the tracing and contract macros. Define both before including
// any macro header (tovaluTrace.h, tBlockTracer.h, tovaluContracts.h):
//
//   #define TVL_COMPONENT_NAME "mydriver"
//   #define TVL_COMPONENT_VERSION tSSVersion(2, 1, 0, tSSVersion::kFinal, 17)
#pragma once

#include "platform/tSSVersion.h"

#ifndef TVL_COMPONENT_NAME
#  define TVL_COMPONENT_NAME "unnamed"
#endif
#ifndef TVL_COMPONENT_VERSION
#  define TVL_COMPONENT_VERSION tSSVersion()
#endif
