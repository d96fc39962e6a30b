// Thread ids of the platform stand-in on Windows.
#include <windows.h>

#include "../../../source/platform/tThreadUtility.h"

unsigned __int64 tThreadUtility::getCurrentThreadId() { return GetCurrentThreadId(); }
