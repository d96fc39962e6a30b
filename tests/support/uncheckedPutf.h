// putf through a pointer to it, which the compiler's format check does not follow: for tests of
// the formats and arguments that the check rejects at compile time but whose handling at run time
// is still defined (unknown conversions, null texts, formats that are not literals).
#pragma once

#include "trace/tTrace.h"

namespace tovaluTest {

template <typename... tArguments>
nTOVAL100::tTrace& uncheckedPutf(nTOVAL100::tTrace& trace, const char* format, tArguments... arguments) {
  // volatile: the optimiser must not see the call target, or it checks the format after all.
  nTOVAL100::tTrace& (nTOVAL100::tTrace::*volatile putf)(const char*, ...) = &nTOVAL100::tTrace::putf;
  return (trace.*putf)(format, arguments...);
}

}  // namespace tovaluTest
