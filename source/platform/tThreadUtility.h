// Thread services of the platform layer.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

class MOXU_API tThreadUtility {
 public:
  // The operating system's id of the calling thread.
  static unsigned __int64 getCurrentThreadId();
};
