// Absolute time value of the platform.
#pragma once

#include "moxTypes.h"

// A 16-byte absolute time: whole seconds and a fraction in units of 2^-64 seconds.
struct tSSTimeAbsolute {
  std::int64_t seconds = 0;
  std::uint64_t fraction = 0;
};

static_assert(sizeof(tSSTimeAbsolute) == 16, "tSSTimeAbsolute is 16 bytes");
