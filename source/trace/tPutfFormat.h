// The format argument of tTrace::putf checked against its arguments at compile time with the
// format engine's own grammar: a format the engine would not print as meant does not compile, and
// the first line of the compiler's error names the conversion and what to write instead. C++20
// code gets the check for every literal format; C++17 code for a format written as
// TVL_FORMAT("..."). A format that is a pointer (known only when the program runs) is taken
// unchecked.
#pragma once

#include <cstddef>
#include <type_traits>

#include "tFormatDirective.h"

// The check of plain literal formats needs consteval and constraints (C++20); without them (or
// with TOVALU_PUTF_FORMAT_CHECK defined as 0) putf has the printf check of C++17 code.
#if !defined(TOVALU_PUTF_FORMAT_CHECK)
#  if __cplusplus >= 202002L && defined(__cpp_consteval) && defined(__cpp_concepts)
#    define TOVALU_PUTF_FORMAT_CHECK 1
#  else
#    define TOVALU_PUTF_FORMAT_CHECK 0
#  endif
#endif

namespace nTOVAL100 {

namespace nPutfFormatDetail {

// What the check needs to know of one argument type (after the decay of putf's by-value
// parameters).
struct tArgumentFacts {
  bool integer;     // an integer, character or enumeration type
  bool wide;        // such a type of more than 32 bits
  bool scopedEnum;  // an enum class: passed as it is, not promoted to int, so its slot is not
                    // filled where it is narrower than 32 bits
  bool floating;    // float or double (a float reaches putf as a double)
  bool longFloating;
  bool narrowText;  // a pointer to char, or nullptr
  bool wideText;    // a pointer to wchar_t, or nullptr
};

template <typename tArgument>
constexpr tArgumentFacts factsOf() {
  using tPointee = std::remove_cv_t<std::remove_pointer_t<tArgument>>;
  constexpr bool isNull = std::is_same_v<tArgument, std::nullptr_t>;
  constexpr bool isPointer = std::is_pointer_v<tArgument>;
  constexpr bool isInteger = std::is_integral_v<tArgument> || std::is_enum_v<tArgument>;
  return {isInteger,
          isInteger && sizeof(tArgument) > 4,
          std::is_enum_v<tArgument> && !std::is_convertible_v<tArgument, int>,
          std::is_same_v<tArgument, float> || std::is_same_v<tArgument, double>,
          std::is_same_v<tArgument, long double>,
          isNull || (isPointer && std::is_same_v<tPointee, char>),
          isNull || (isPointer && std::is_same_v<tPointee, wchar_t>)};
}

// A rejected format stops the compilation here: the address of a message compared with that of
// another object has no value a compiler may use, so the comparison is not a constant expression,
// and the compiler's error shows it with the message's text.
inline constexpr char kNotAMessage = 0;
constexpr void reject(const char* message) {
  if (message < &kNotAMessage) {
  }
}

// The conversion character after a length letter that the engine does not have, and what to
// write instead.
constexpr void rejectLength(char first, char next) {
  if (first == 'l') {
    // "ll": the first "l" was read as the length letter.
    if (next == 'd' || next == 'i') reject("%lld: putf has no ll; use put(long long)");
    if (next == 'u') reject("%llu: putf has no ll; use put(unsigned long long)");
    if (next == 'x' || next == 'X') reject("%llx: putf has no ll; use put(unsigned long long, 16)");
    reject("%ll: putf has no ll; use put(long long) or put(unsigned long long)");
  }
  if (first == 'h') reject("%hh: putf has no hh; use %hd or %d, or put(char) for a character");
  if (first == 'L') reject("%LL: putf takes one length letter; use %Lf for a long double");
  if (first == 'z') reject("%zu: putf has no z; use put(std::size_t)");
  if (first == 'j') reject("%jd: putf has no j; use put(std::intmax_t)");
  if (first == 't') reject("%td: putf has no t; use put(std::ptrdiff_t)");
  if (first == 'q') reject("%q: putf has no q; use put(long long)");
}

// What an integer conversion takes and the put() that prints a wider value.
constexpr void rejectInteger(char conversion, bool wide) {
  if (conversion == 'd' || conversion == 'i') {
    if (wide) reject("%d: putf prints 32 bits of a 64-bit argument; use put(long long)");
    reject("%d: takes an int of at most 32 bits; the argument is not an integer");
  }
  if (conversion == 'u') {
    if (wide) reject("%u: putf prints 32 bits of a 64-bit argument; use put(unsigned long long)");
    reject("%u: takes an unsigned int of at most 32 bits; the argument is not an integer");
  }
  if (conversion == 'o') {
    if (wide) reject("%o: putf prints 32 bits of a 64-bit argument; use put(unsigned long long, 8)");
    reject("%o: takes an unsigned int of at most 32 bits; the argument is not an integer");
  }
  if (wide) reject("%x: putf prints 32 bits of a 64-bit argument; use put(unsigned long long, 16)");
  reject("%x: takes an unsigned int of at most 32 bits; the argument is not an integer");
}

// Checks format against arguments (count of them, then their facts); stops the compilation at
// the first fault. True otherwise, so that a constant can hold the outcome.
constexpr bool check(const char* format, const tArgumentFacts* arguments, std::size_t count) {
  std::size_t next = 0;
  // The next argument for a conversion or a "*"; a missing one stops the compilation.
  auto take = [&]() -> const tArgumentFacts& {
    if (next >= count) reject("putf has fewer arguments than the format has conversions");
    return arguments[next++];
  };
  auto takeScoped = [](const tArgumentFacts& argument) {
    if (argument.scopedEnum)
      reject("%d: an enum class is not promoted to int on its way to putf; pass static_cast<int>(value)");
  };

  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') continue;
    tFormatDirective directive;
    const char* p = directive.parse(f + 1, [&]() -> std::int32_t {
      const tArgumentFacts& argument = take();
      if (argument.wide || !argument.integer)
        reject("*: a width or precision takes an int; pass static_cast<int>(value)");
      takeScoped(argument);
      return 0;
    });
    const char conversion = *p;
    switch (tFormatDirective::argumentOf(conversion, directive.length)) {
      case tFormatDirective::kNoArgument: break;
      case tFormatDirective::kSigned:
      case tFormatDirective::kUnsigned: {
        const tArgumentFacts& argument = take();
        if (argument.wide || !argument.integer) rejectInteger(conversion, argument.wide);
        takeScoped(argument);
        break;
      }
      case tFormatDirective::kFloating: {
        const tArgumentFacts& argument = take();
        if (argument.longFloating) reject("%f: takes a double; the argument is a long double: use %Lf");
        if (!argument.floating) reject("%f: takes a double (e E f F g G alike); the argument is not one");
        break;
      }
      case tFormatDirective::kLongFloating: {
        const tArgumentFacts& argument = take();
        if (argument.floating) reject("%Lf: takes a long double; the argument is a double: use %f");
        if (!argument.longFloating) reject("%Lf: takes a long double (Le LE LF Lg LG alike); the argument is not one");
        break;
      }
      case tFormatDirective::kNarrowText: {
        const tArgumentFacts& argument = take();
        if (argument.wideText && !argument.narrowText)
          reject("%s: takes a const char*; the argument is a wide text: use %ls");
        if (!argument.narrowText) reject("%s: takes a const char*; use put(value) for other values");
        break;
      }
      case tFormatDirective::kWideText:
        if (!take().wideText) reject("%ls: takes a const wchar_t*; use %s for a const char*");
        break;
      case tFormatDirective::kIgnored:
        if (conversion == 'c') reject("%c: putf prints nothing for c; use put(char)");
        reject("%p: putf prints nothing for p; use put(const void*)");
        break;
      case tFormatDirective::kInvalid:
        if (conversion == '\0') reject("%: the format ends inside a conversion; write %% for a percent sign");
        // A second length letter (hh, ll) or one the engine does not have.
        if (directive.length != 0 && directive.length == conversion) rejectLength(conversion, p[1]);
        for (const char letter : {'h', 'l', 'L'}) {
          if (conversion == letter) reject("putf takes one length letter of h, l and L");
        }
        for (const char letter : {'z', 'j', 't', 'q'}) {
          if (conversion == letter) rejectLength(conversion, p[1]);
        }
        if (conversion == 'n') reject("%n: putf has no n; it stores nothing, remove it");
        if (conversion == 'a' || conversion == 'A') reject("%a: putf has no a; use %e or %f");
        reject("putf prints d i u o x X e E f F g G s and %; this conversion prints an error text");
        break;
    }
    f = p;
  }
  if (next < count) reject("putf has more arguments than the format has conversions");
  return true;
}

// A literal format in C++17 code, written as TVL_FORMAT("..."): the text comes from a function
// of its own type, so putf can read it in a constant expression.
template <typename tText>
struct tLiteralFormat {
  tText text;
};
template <typename tText>
constexpr tLiteralFormat<tText> literalFormat(tText text) {
  return {text};
}

}  // namespace nPutfFormatDetail

#if TOVALU_PUTF_FORMAT_CHECK

template <typename... tArguments>
class tPutfFormat {
  // A const char array: a string literal, or a constexpr array.
  template <typename tText>
  static constexpr bool kIsConstCharArray = std::is_array_v<std::remove_reference_t<tText>>&&
      std::is_same_v<std::remove_extent_t<std::remove_reference_t<tText>>, const char>;

 public:
  // A literal format: checked here, at compile time.
  template <typename tText>
  requires kIsConstCharArray<tText> consteval tPutfFormat(tText&& format) : _text(format) {
    constexpr nPutfFormatDetail::tArgumentFacts kArguments[sizeof...(tArguments) + 1] = {
        nPutfFormatDetail::factsOf<tArguments>()..., {}};
    static_cast<void>(nPutfFormatDetail::check(format, kArguments, sizeof...(tArguments)));
  }

  // A format known only when the program runs (a pointer, a char array that is filled at run
  // time): taken as it is.
  template <typename tText>
  requires(!kIsConstCharArray<tText> && std::is_convertible_v<tText, const char*>) constexpr tPutfFormat(tText&& format)
      : _text(format) {}

  constexpr const char* text() const { return _text; }

 private:
  const char* _text;
};

#endif  // TOVALU_PUTF_FORMAT_CHECK

}  // namespace nTOVAL100

// A literal putf format checked at compile time in C++17 code too: trace.putf(TVL_FORMAT("%d"), n).
#define TVL_FORMAT(literal) ::nTOVAL100::nPutfFormatDetail::literalFormat([] { return literal; })
