/*
 * Defines the process-wide switch for kept line heads, initially on.
 */
#include "tPrefixHead.h"

namespace nTOVAL100 {

std::atomic<bool> tPrefixHead::_enabled{true};

}  // namespace nTOVAL100
