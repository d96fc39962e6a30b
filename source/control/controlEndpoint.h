// The control endpoint: lets the tovalu command configure this process's trace and assertions
// (and reach the kernel twin's) from outside, through the configuration API. Off until opened,
// by the component or by TVL_CONTROL=on at start-up. Only the same user (or root / the system)
// may connect. See docs/control.md.
#pragma once

#include "../status/tStatus2.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

// Opens the endpoint and starts its serving thread; an endpoint already open stays as it is.
// A status that already holds an error does nothing. Failures: -50352 (memory), -50610 (the
// endpoint's folder exists with another owner or a mode open to others; on Windows a pipe of its
// name exists already), -50611 (the system
// refused the socket, pipe or thread).
TOVALU_API void openControlEndpoint(tStatus2& status);

// Stops the serving thread (waiting a bounded time) and removes the endpoint. Nothing happens
// when none is open. Also runs at exit.
TOVALU_API void closeControlEndpoint();

// True while an endpoint is open.
TOVALU_API bool controlEndpointIsOpen();

}  // namespace nTOVAL100
