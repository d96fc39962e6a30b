// Time units of the platform timers.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

class MOXU_API tTimerUtility {
 public:
  enum tTimeUnit : unsigned int {
    kNanosecond = 0,
    kMicrosecond = 1,
    kMillisecond = 2,
    kSecond = 3,
    kMinute = 4,
    kHour = 5,
    kDay = 6,
  };
  static constexpr unsigned int kTimeUnitCount = 7;

  // How many units of toUnit make one unit of fromUnit (0 for units out of range).
  static double conversionTable(unsigned int fromUnit, unsigned int toUnit);
};
