// Everything the library expects of the platform layer.
#pragma once

#include "iBus.h"
#include "iLib.h"
#include "iSync.h"
#include "moxDiagnostics.h"
#include "moxFile.h"
#include "moxMemory.h"
#include "moxTypes.h"
#include "tSSTimeAbsolute.h"
#include "tSSVersion.h"
#include "tThreadUtility.h"
#include "tTimerTimebaseEfficient.h"
#include "tTimerUtility.h"
