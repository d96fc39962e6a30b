// Formats that putf must refuse to compile, one per case: the trace_putf_rejected_* tests compile
// this file with one TOVALU_REJECTED_* macro defined and expect the first error line of the
// compiler to hold the text written after the case's name. Without any of them it is a set of
// accepted calls that must compile. FORMAT is the plain literal in C++20 code and TVL_FORMAT in
// C++17 code (TOVALU_LITERAL_FORMAT).
#if defined(TOVALU_REJECTED_COMPILED_OUT)
#  define TVL_TRACE_COMPILED_OUT
#endif
#define TVL_COMPONENT_NAME "rejected"

#include <cstddef>
#include <cstdint>

#include "trace/tovaluTrace.h"

#if defined(TOVALU_LITERAL_FORMAT)
#  define FORMAT(text) TVL_FORMAT(text)
#else
#  define FORMAT(text) text
#endif

void rejected(nTOVAL100::tTrace& trace, const char* runtimeFormat) {
  int counter = 0;
  static_cast<void>(counter);
  static_cast<void>(runtimeFormat);
  // Each case's line is read by putfRejected.cmake: the comment follows its name after two spaces.
  // clang-format off
#if defined(TOVALU_REJECTED_CHARACTER)  // %c: putf prints nothing for c; use put(char)
  trace.putf(FORMAT("[%c]"), 'x');
#elif defined(TOVALU_REJECTED_POINTER)  // %p: putf prints nothing for p; use put(const void*)
  trace.putf(FORMAT("%p"), static_cast<void*>(&counter));
#elif defined(TOVALU_REJECTED_COUNT_STORE)  // %n: putf has no n; it stores nothing, remove it
  trace.putf(FORMAT("%n"), &counter);
#elif defined(TOVALU_REJECTED_HEX_FLOAT)  // %a: putf has no a; use %e or %f
  trace.putf(FORMAT("%a"), 1.0);
#elif defined(TOVALU_REJECTED_UNKNOWN)  // putf prints d i u o x X e E f F g G s and %; this conversion prints an error text
  trace.putf(FORMAT("%k"), 1);
#elif defined(TOVALU_REJECTED_LONG_LONG)  // %lld: putf has no ll; use put(long long)
  trace.putf(FORMAT("%lld"), 1LL);
#elif defined(TOVALU_REJECTED_LONG_LONG_HEX)  // %llx: putf has no ll; use put(unsigned long long, 16)
  trace.putf(FORMAT("%08llx"), 1ULL);
#elif defined(TOVALU_REJECTED_CHAR_LENGTH)  // %hh: putf has no hh; use %hd or %d, or put(char) for a character
  trace.putf(FORMAT("%hhd"), 1);
#elif defined(TOVALU_REJECTED_SIZE)  // %zu: putf has no z; use put(std::size_t)
  trace.putf(FORMAT("%zu"), sizeof counter);
#elif defined(TOVALU_REJECTED_INTMAX)  // %jd: putf has no j; use put(std::intmax_t)
  trace.putf(FORMAT("%jd"), std::intmax_t{1});
#elif defined(TOVALU_REJECTED_PTRDIFF)  // %td: putf has no t; use put(std::ptrdiff_t)
  trace.putf(FORMAT("%td"), std::ptrdiff_t{1});
#elif defined(TOVALU_REJECTED_WIDE_INTEGER)  // %d: putf prints 32 bits of a 64-bit argument; use put(long long)
  trace.putf(FORMAT("%ld"), std::int64_t{1} << 40);
#elif defined(TOVALU_REJECTED_WIDE_HEX)  // %x: putf prints 32 bits of a 64-bit argument; use put(unsigned long long, 16)
  trace.putf(FORMAT("%x"), std::uint64_t{1} << 40);
#elif defined(TOVALU_REJECTED_WIDE_STAR)  // *: a width or precision takes an int; pass static_cast<int>(value)
  trace.putf(FORMAT("%*d"), sizeof counter, 1);
#elif defined(TOVALU_REJECTED_TOO_FEW)  // putf has fewer arguments than the format has conversions
  trace.putf(FORMAT("%d and %d"), 1);
#elif defined(TOVALU_REJECTED_TOO_MANY)  // putf has more arguments than the format has conversions
  trace.putf(FORMAT("%d"), 1, 2);
#elif defined(TOVALU_REJECTED_SWAPPED)  // %s: takes a const char*; use put(value) for other values
  trace.putf(FORMAT("%s %d"), 42, "x");
#elif defined(TOVALU_REJECTED_INTEGER_AS_FLOATING)  // %f: takes a double (e E f F g G alike); the argument is not one
  trace.putf(FORMAT("%f"), 1);
#elif defined(TOVALU_REJECTED_LONG_DOUBLE_AS_DOUBLE)  // %f: takes a double; the argument is a long double: use %Lf
  trace.putf(FORMAT("%f"), 1.0L);
#elif defined(TOVALU_REJECTED_DOUBLE_AS_LONG_DOUBLE)  // %Lf: takes a long double; the argument is a double: use %f
  trace.putf(FORMAT("%Lf"), 1.0);
#elif defined(TOVALU_REJECTED_NARROW_AS_WIDE)  // %ls: takes a const wchar_t*; use %s for a const char*
  trace.putf(FORMAT("%ls"), "narrow");
#elif defined(TOVALU_REJECTED_WIDE_AS_NARROW)  // %s: takes a const char*; the argument is a wide text: use %ls
  trace.putf(FORMAT("%s"), L"wide");
#elif defined(TOVALU_REJECTED_SCOPED_ENUM)  // %d: an enum class is not promoted to int on its way to putf; pass static_cast<int>(value)
  enum class tShape : unsigned char { kSquare = 4 };
  trace.putf(FORMAT("%d"), tShape::kSquare);
#elif defined(TOVALU_REJECTED_TRAILING_PERCENT)  // %: the format ends inside a conversion; write %% for a percent sign
  trace.putf(FORMAT("50%"));
#elif defined(TOVALU_REJECTED_MACRO)  // %lld: putf has no ll; use put(long long)
  TVL_TRACE_TO(trace, 100).putf(FORMAT("%lld"), 1LL).endl();
#elif defined(TOVALU_REJECTED_COMPILED_OUT)  // %c: putf prints nothing for c; use put(char)
  TVL_TRACE_TO(trace, 100).putf(FORMAT("[%c]"), 'x').endl();
#else
  // Accepted: every kind of conversion with its argument, and formats made at run time.
  trace.putf(FORMAT("%d %5u %-#x %hd %ld %*.*d %s %ls %.2f %Le %% %s"), -1, 2u, 3, short{4}, std::int32_t{5}, 3, 2, 6,
             "t", L"w", 7.0, 8.0L, nullptr);
  trace.putf(runtimeFormat, 1LL, 'c');
  trace.putfUnchecked("%c%p%lld", 'c', runtimeFormat, 1LL);
  TVL_TRACE_TO(trace, 100).putf(FORMAT("%u"), 9u).endl();
#endif
  // clang-format on
}
