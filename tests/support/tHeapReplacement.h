// Whether a test executable's replacement of the global operator new also serves the library's
// allocations: where one definition serves the whole process (ELF). On Windows each DLL keeps the
// operator new of its runtime, so the replacement sees only the test's own allocations and cannot
// make the library's fail; tests built on that skip themselves there.
#pragma once

#include <gtest/gtest.h>

namespace tovaluTest {

constexpr bool kHeapReplacementReachesTheLibrary =
#if defined(_WIN32)
    false;
#else
    true;
#endif

}  // namespace tovaluTest

// Skips the current test where the replacement cannot reach the library.
#define TOVALU_SKIP_UNLESS_HEAP_REPLACEMENT_REACHES_THE_LIBRARY() \
  if (!::tovaluTest::kHeapReplacementReachesTheLibrary)           \
  GTEST_SKIP() << "a replaced operator new does not reach the library's allocations here"
