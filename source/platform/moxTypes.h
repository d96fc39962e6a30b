// Basic types shared by the platform layer and its users.
#pragma once

#include <cstddef>
#include <cstdint>

// The platform names its 64-bit integers __int64 / unsigned __int64. A typedef cannot be combined
// with "unsigned", so on compilers that lack the keyword it is a macro, as MinGW defines it.
#if !defined(_MSC_VER) && !defined(__int64)
#  define __int64 long long
#endif

static_assert(sizeof(__int64) == 8, "__int64 must be 64 bits");

// Flags that tune an allocation; 0 asks for the default behaviour.
typedef unsigned int tMemAllocationFlags;

// Status code the platform stores when memory is not available.
constexpr long kMoxStatusMemoryNotAvailable = -50352;
