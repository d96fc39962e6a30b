// The platform's efficient monotonic time base.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

class MOXU_API tTimerTimebaseEfficient {
 public:
  // Current counter value.
  static unsigned __int64 getCounterValue(long* status);
  // Length of one counter tick, in getResolutionTimeUnit units.
  static unsigned __int64 getResolutionValue(long* status);
  // Unit of getResolutionValue (tTimerUtility time units 0 to 6).
  static unsigned int getResolutionTimeUnit(long* status);
};
