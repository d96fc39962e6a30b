// One conversion of a putf format as the format engine reads it. The engine formats with it at
// run time and the compile-time format check of putf reads literal formats with it, so both know
// the same grammar.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nTOVAL100 {

struct tFormatDirective {
  // What a conversion takes from the argument list.
  enum tArgument {
    kNoArgument,    // "%"
    kSigned,        // d i: the low 32 bits of an integer ("h": 16 bits), signed
    kUnsigned,      // u o x X: the same, unsigned
    kFloating,      // e E f F g G: a double
    kLongFloating,  // the same with "L": a long double
    kNarrowText,    // s: a NUL-terminated narrow text
    kWideText,      // ls: a NUL-terminated wide text
    kIgnored,       // c p: one argument, nothing written
    kInvalid        // any other character: the engine writes an error text and stops
  };

  // Largest width or precision that is stored; larger numbers are cut to it (they cannot show
  // more than any area holds anyway).
  static constexpr std::uint32_t kFieldLimit = 0x7FFFFFFFu;

  bool minus = false;
  bool plus = false;
  bool space = false;
  bool hash = false;
  bool zero = false;
  bool hasWidth = false;
  bool hasPrecision = false;
  std::uint32_t width = 0;
  std::uint32_t precision = 0;
  char length = 0;              // one of "hlL", or 0
  const char* flags = nullptr;  // the flag characters as they stand in the format
  std::size_t flagCount = 0;

  // Reads flags, width, precision and length letter starting right after the "%"; returns the
  // position of the conversion character. A "*" width or precision takes its number from star(),
  // a signed 32-bit number: a negative width means left alignment, a negative precision none, as
  // in printf.
  template <typename tStar>
  constexpr const char* parse(const char* p, tStar&& star) {
    flags = p;
    for (;; ++p) {
      if (*p == '-') minus = true;
      else if (*p == '+') plus = true;
      else if (*p == ' ') space = true;
      else if (*p == '#') hash = true;
      else if (*p == '0') zero = true;
      else break;
    }
    flagCount = static_cast<std::size_t>(p - flags);

    if (*p == '*') {
      ++p;
      starWidth(star());
    } else if (*p >= '1' && *p <= '9') {
      width = readDigits(p);
      hasWidth = true;
    }

    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        starPrecision(star());
      } else {
        precision = readDigits(p);
        hasPrecision = true;
      }
    }

    if (*p == 'h' || *p == 'l' || *p == 'L') length = *p++;
    return p;
  }

  // A "*" width's number: a negative one means left alignment, as in printf.
  constexpr void starWidth(std::int32_t w) {
    if (w < 0) minus = true;
    const std::uint32_t magnitude = w < 0 ? 0u - static_cast<std::uint32_t>(w) : static_cast<std::uint32_t>(w);
    width = magnitude < kFieldLimit ? magnitude : kFieldLimit;
    hasWidth = true;
  }
  // A "*" precision's number: a negative one means none.
  constexpr void starPrecision(std::int32_t v) {
    hasPrecision = v >= 0;
    precision = v >= 0 ? static_cast<std::uint32_t>(v) : 0;
  }

  // What the conversion character takes, with the length letter read before it.
  static constexpr tArgument argumentOf(char conversion, char lengthLetter) {
    switch (conversion) {
      case '%': return kNoArgument;
      case 'd':
      case 'i': return kSigned;
      case 'u':
      case 'o':
      case 'x':
      case 'X': return kUnsigned;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': return lengthLetter == 'L' ? kLongFloating : kFloating;
      case 's': return lengthLetter == 'l' ? kWideText : kNarrowText;
      case 'c':
      case 'p': return kIgnored;
      default: return kInvalid;
    }
  }

 private:
  static constexpr std::uint32_t readDigits(const char*& p) {
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
      const std::uint32_t d = static_cast<std::uint32_t>(*p++ - '0');
      value = value > (kFieldLimit - d) / 10 ? kFieldLimit : value * 10 + d;
    }
    return value;
  }
};

}  // namespace nTOVAL100
