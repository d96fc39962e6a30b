// Where the status classes report an error: a source file (without extension) and a line. The
// line numbers are part of the library's interface, so each reporting file names its locations as
// constants instead of using __LINE__.
#pragma once

#include "tStatus2.h"

namespace nTOVAL100 {

// The component every location of the library names.
constexpr const char* kTovaluComponent = "tovalu";

struct tErrorLocation {
  const char* fileName;
  unsigned long lineNumber;
};

// Sets code with location by the acceptance rule; 1 when the code was taken.
inline std::uint32_t setError(tStatus2& status, long code, const tErrorLocation& location) {
  return status.setCode(code, kTovaluComponent, location.fileName, location.lineNumber);
}

}  // namespace nTOVAL100
