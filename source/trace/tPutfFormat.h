// The format argument of tTrace::putf in C++20 code: a literal format is read at compile time with
// the format engine's own grammar, and a format the engine would not print as meant does not
// compile. A format that is a pointer (known only when the program runs) is taken unchecked.
#pragma once

// The check needs consteval and constraints (C++20); without them (or with
// TOVALU_PUTF_FORMAT_CHECK defined as 0) putf has the printf check of C++17 code.
#if !defined(TOVALU_PUTF_FORMAT_CHECK)
#  if __cplusplus >= 202002L && defined(__cpp_consteval) && defined(__cpp_concepts)
#    define TOVALU_PUTF_FORMAT_CHECK 1
#  else
#    define TOVALU_PUTF_FORMAT_CHECK 0
#  endif
#endif

#if TOVALU_PUTF_FORMAT_CHECK

#include <cstddef>
#include <type_traits>

#include "tFormatDirective.h"

namespace nTOVAL100 {

// A rejected format stops the compilation with a call to one of these (they are never defined:
// a call to them is not a constant expression). The function's name says what is wrong, its
// argument says more.
namespace nPutfFormatError {
void conversionPrintsNothing(const char* why);
void conversionNotKnown(const char* why);
void lengthModifierNotKnown(const char* why);
void formatEndsInsideConversion(const char* why);
void argumentWiderThan32Bits(const char* why);
void argumentDoesNotFitConversion(const char* why);
void tooFewArguments(const char* why);
void tooManyArguments(const char* why);
}  // namespace nPutfFormatError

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

// Checks format against arguments (count of them, then their facts); stops the compilation at
// the first fault.
consteval void check(const char* format, const tArgumentFacts* arguments, std::size_t count) {
  std::size_t next = 0;
  // The next argument for a conversion or a "*"; a missing one stops the compilation.
  auto take = [&]() -> const tArgumentFacts& {
    if (next >= count) nPutfFormatError::tooFewArguments("the format has more conversions than putf has arguments");
    return arguments[next++];
  };
  auto takeInteger = [&](const char* wideWhy, const char* typeWhy) {
    const tArgumentFacts& argument = take();
    if (argument.wide) nPutfFormatError::argumentWiderThan32Bits(wideWhy);
    if (!argument.integer) nPutfFormatError::argumentDoesNotFitConversion(typeWhy);
    if (argument.scopedEnum)
      nPutfFormatError::argumentDoesNotFitConversion(
          "an enum class is not promoted to int on its way to putf: pass static_cast<int>(value)");
  };

  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') continue;
    tFormatDirective directive;
    const char* p = directive.parse(f + 1, [&]() -> std::int32_t {
      takeInteger("a '*' width or precision takes a 32-bit int", "a '*' width or precision takes an int");
      return 0;
    });
    const char conversion = *p;
    switch (tFormatDirective::argumentOf(conversion, directive.length)) {
      case tFormatDirective::kNoArgument:
        break;
      case tFormatDirective::kSigned:
      case tFormatDirective::kUnsigned:
        takeInteger("integer conversions print the low 32 bits only: pass a 64-bit value with put()",
                    "an integer conversion (d i u o x X) takes an integer of at most 32 bits");
        break;
      case tFormatDirective::kFloating:
        if (!take().floating)
          nPutfFormatError::argumentDoesNotFitConversion("a floating conversion (e E f F g G) takes a double");
        break;
      case tFormatDirective::kLongFloating:
        if (!take().longFloating)
          nPutfFormatError::argumentDoesNotFitConversion("a floating conversion with 'L' takes a long double");
        break;
      case tFormatDirective::kNarrowText:
        if (!take().narrowText) nPutfFormatError::argumentDoesNotFitConversion("'%s' takes a const char*");
        break;
      case tFormatDirective::kWideText:
        if (!take().wideText) nPutfFormatError::argumentDoesNotFitConversion("'%ls' takes a const wchar_t*");
        break;
      case tFormatDirective::kIgnored:
        nPutfFormatError::conversionPrintsNothing(
            "'%c' and '%p' take an argument and print nothing: use put(char) or put(const void*)");
        break;
      case tFormatDirective::kInvalid:
        if (conversion == '\0') nPutfFormatError::formatEndsInsideConversion("the format ends after a '%'");
        // A second length letter (hh, ll) or one the engine does not have.
        for (const char letter : {'h', 'l', 'L', 'z', 'j', 't', 'q'}) {
          if (conversion == letter)
            nPutfFormatError::lengthModifierNotKnown(
                "putf knows one length letter of h, l and L only (hh, ll, z, j, t and q print an error text)");
        }
        nPutfFormatError::conversionNotKnown(
            "putf prints d i u o x X e E f F g G s and %; any other conversion prints an error text");
        break;
    }
    f = p;
  }
  if (next < count) nPutfFormatError::tooManyArguments("putf has more arguments than the format has conversions");
}

}  // namespace nPutfFormatDetail

template <typename... tArguments>
class tPutfFormat {
  // A const char array: a string literal, or a constexpr array.
  template <typename tText>
  static constexpr bool kIsConstCharArray =
      std::is_array_v<std::remove_reference_t<tText>> &&
      std::is_same_v<std::remove_extent_t<std::remove_reference_t<tText>>, const char>;

 public:
  // A literal format: checked here, at compile time.
  template <typename tText>
    requires kIsConstCharArray<tText>
  consteval tPutfFormat(tText&& format) : _text(format) {
    constexpr nPutfFormatDetail::tArgumentFacts kArguments[sizeof...(tArguments) + 1] = {
        nPutfFormatDetail::factsOf<tArguments>()..., {}};
    nPutfFormatDetail::check(format, kArguments, sizeof...(tArguments));
  }

  // A format known only when the program runs (a pointer, a char array that is filled at run
  // time): taken as it is.
  template <typename tText>
    requires(!kIsConstCharArray<tText> && std::is_convertible_v<tText, const char*>)
  constexpr tPutfFormat(tText&& format) : _text(format) {}

  constexpr const char* text() const { return _text; }

 private:
  const char* _text;
};

}  // namespace nTOVAL100

#endif  // TOVALU_PUTF_FORMAT_CHECK
