// Timers of the platform stand-in.
#include <time.h>

#include "../../source/platform/tTimerTimebaseEfficient.h"
#include "../../source/platform/tTimerUtility.h"

// Counts time in nanoseconds on the monotonic clock, so wall-clock changes do not disturb
// differences between readings; a table of unit lengths converts between units.
unsigned __int64 tTimerTimebaseEfficient::getCounterValue(long*) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned __int64>(now.tv_sec) * 1000000000ull + static_cast<unsigned __int64>(now.tv_nsec);
}

unsigned __int64 tTimerTimebaseEfficient::getResolutionValue(long*) { return 1; }

unsigned int tTimerTimebaseEfficient::getResolutionTimeUnit(long*) { return tTimerUtility::kNanosecond; }

double tTimerUtility::conversionTable(unsigned int fromUnit, unsigned int toUnit) {
  // Length of each unit in nanoseconds.
  static const double kNanoseconds[kTimeUnitCount] = {1.0, 1e3, 1e6, 1e9, 60e9, 3600e9, 86400e9};
  // An unknown unit yields 0.0 instead of indexing past the table.
  if (fromUnit >= kTimeUnitCount || toUnit >= kTimeUnitCount) return 0.0;
  // Multiplier for a value in fromUnit: index 3 to index 2 gives 1e9 / 1e6 = 1000.
  return kNanoseconds[fromUnit] / kNanoseconds[toUnit];
}
