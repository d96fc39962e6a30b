// Formats that putf must refuse to compile in C++20 code, one per case: the trace_putf_rejected_*
// tests compile this file with one TOVALU_REJECTED_* macro defined and expect the compiler to
// name the reason. Without any of them it is a set of accepted calls that must compile.
#if defined(TOVALU_REJECTED_COMPILED_OUT)
#  define TVL_TRACE_COMPILED_OUT
#endif
#define TVL_COMPONENT_NAME "rejected"

#include <cstddef>
#include <cstdint>

#include "trace/tovaluTrace.h"

void rejected(nTOVAL100::tTrace& trace, const char* runtimeFormat) {
  int counter = 0;
  static_cast<void>(counter);
  static_cast<void>(runtimeFormat);
#if defined(TOVALU_REJECTED_CHARACTER)
  trace.putf("[%c]", 'x');
#elif defined(TOVALU_REJECTED_POINTER)
  trace.putf("%p", static_cast<void*>(&counter));
#elif defined(TOVALU_REJECTED_COUNT_STORE)
  trace.putf("%n", &counter);
#elif defined(TOVALU_REJECTED_HEX_FLOAT)
  trace.putf("%a", 1.0);
#elif defined(TOVALU_REJECTED_LONG_LONG)
  trace.putf("%lld", 1LL);
#elif defined(TOVALU_REJECTED_CHAR_LENGTH)
  trace.putf("%hhd", 1);
#elif defined(TOVALU_REJECTED_SIZE)
  trace.putf("%zu", sizeof counter);
#elif defined(TOVALU_REJECTED_INTMAX)
  trace.putf("%jd", std::intmax_t{1});
#elif defined(TOVALU_REJECTED_PTRDIFF)
  trace.putf("%td", std::ptrdiff_t{1});
#elif defined(TOVALU_REJECTED_WIDE_INTEGER)
  trace.putf("%ld", std::int64_t{1} << 40);
#elif defined(TOVALU_REJECTED_WIDE_STAR)
  trace.putf("%*d", sizeof counter, 1);
#elif defined(TOVALU_REJECTED_TOO_FEW)
  trace.putf("%d and %d", 1);
#elif defined(TOVALU_REJECTED_TOO_MANY)
  trace.putf("%d", 1, 2);
#elif defined(TOVALU_REJECTED_SWAPPED)
  trace.putf("%s %d", 42, "x");
#elif defined(TOVALU_REJECTED_INTEGER_AS_FLOATING)
  trace.putf("%f", 1);
#elif defined(TOVALU_REJECTED_NARROW_AS_WIDE)
  trace.putf("%ls", "narrow");
#elif defined(TOVALU_REJECTED_SCOPED_ENUM)
  enum class tShape : unsigned char { kSquare = 4 };
  trace.putf("%d", tShape::kSquare);
#elif defined(TOVALU_REJECTED_TRAILING_PERCENT)
  trace.putf("50%");
#elif defined(TOVALU_REJECTED_MACRO)
  TVL_TRACE_TO(trace, 100).putf("%lld", 1LL).endl();
#elif defined(TOVALU_REJECTED_COMPILED_OUT)
  TVL_TRACE_TO(trace, 100).putf("[%c]", 'x').endl();
#else
  // Accepted: every kind of conversion with its argument, and formats made at run time.
  trace.putf("%d %5u %-#x %hd %ld %*.*d %s %ls %.2f %Le %% %s", -1, 2u, 3, short{4}, std::int32_t{5}, 3, 2, 6, "t",
             L"w", 7.0, 8.0L, nullptr);
  trace.putf(runtimeFormat, 1LL, 'c');
  trace.putfUnchecked("%c%p%lld", 'c', runtimeFormat, 1LL);
  TVL_TRACE_TO(trace, 100).putf("%u", 9u).endl();
#endif
}
