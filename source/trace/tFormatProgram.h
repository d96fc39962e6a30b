// A putf format read once: the literal runs and the conversions of the format, in order, so that
// the format engine formats without reading the format's grammar again. It is made at compile
// time for a literal format in C++20 code and at run time (once per format, see tFormatCache)
// otherwise; both read the format with tFormatDirective, the engine's own grammar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tFormatDirective.h"

namespace nTOVAL100 {

class tFormatProgram {
 public:
  // Most conversions a program holds; a format with more is formatted by reading it.
  static constexpr std::size_t kMaxSteps = 12;

  // One conversion and the literal text before it.
  struct tStep {
    // What the engine does for the conversion: the common integer conversions without flags,
    // width or precision have a path of their own; everything else reads the directive.
    enum tKind : std::uint8_t { kDirective, kBareSigned, kBareUnsigned, kBareLowerHex, kBareUpperHex };
    // What the directive still needs when the program runs: "*" numbers from the argument list,
    // and (for a floating conversion) the place of its flags in the format.
    enum tNeeds : std::uint8_t { kStarWidth = 1, kStarPrecision = 2, kFlagsText = 4 };

    // The conversion as parse reads it, without its flags' place in the format (the engine knows
    // it) and with the "*" numbers not yet taken (needs says which).
    tFormatDirective directive;
    std::uint32_t literal = 0;  // bytes of literal text before the "%"
    std::uint32_t span = 0;     // bytes from the "%" to the conversion character, both included
    char conversion = 0;
    std::uint8_t kind = kDirective;
    std::uint8_t needs = 0;
  };

  // Reads format; a program that is not usable() stands for a format that must be formatted by
  // reading it (one with a conversion the engine prints as an error text, or with more than
  // kMaxSteps conversions).
  static constexpr tFormatProgram compile(const char* format) {
    tFormatProgram program;
    if (format == nullptr) return program;
    const char* f = format;
    const char* runStart = format;
    for (; *f != '\0'; ++f) {
      if (*f == '\n') program._newline = true;
      if (*f != '%') continue;
      if (program._count == kMaxSteps) return program;
      tFormatDirective directive;
      tStep step;
      // The "*" numbers are taken from the argument list when the program runs.
      unsigned int stars = 0;
      const char* p = directive.parse(f + 1, [&stars]() -> std::int32_t {
        ++stars;
        return 0;
      });
      const bool starWidth = directive.flags[directive.flagCount] == '*';
      if (starWidth) step.needs |= tStep::kStarWidth;
      if (stars > (starWidth ? 1u : 0u)) step.needs |= tStep::kStarPrecision;
      const char conversion = *p;
      const tFormatDirective::tArgument argument = tFormatDirective::argumentOf(conversion, directive.length);
      if (argument == tFormatDirective::kInvalid) return program;
      const std::size_t span = static_cast<std::size_t>(p - f) + 1;
      step.literal = static_cast<std::uint32_t>(f - runStart);
      step.span = static_cast<std::uint32_t>(span);
      step.conversion = conversion;
      // A "*" precision is present only when its number is not negative.
      if ((step.needs & tStep::kStarPrecision) != 0) directive.hasPrecision = false;
      directive.flags = nullptr;
      step.directive = directive;
      if (argument == tFormatDirective::kFloating || argument == tFormatDirective::kLongFloating)
        step.needs |= tStep::kFlagsText;
      const bool bare = span == 2 && conversion != '%';
      if (bare && argument == tFormatDirective::kSigned) step.kind = tStep::kBareSigned;
      else if (bare && conversion == 'u') step.kind = tStep::kBareUnsigned;
      else if (bare && conversion == 'x') step.kind = tStep::kBareLowerHex;
      else if (bare && conversion == 'X') step.kind = tStep::kBareUpperHex;
      program._steps[program._count++] = step;
      f = p;
      runStart = p + 1;
    }
    program._tail = static_cast<std::size_t>(f - runStart);
    program._usable = true;
    return program;
  }

  constexpr bool usable() const { return _usable; }
  constexpr std::size_t count() const { return _count; }
  constexpr const tStep& step(std::size_t i) const { return _steps[i]; }
  // Bytes of literal text after the last conversion.
  constexpr std::size_t tail() const { return _tail; }
  // Whether the format's literal text holds a newline.
  constexpr bool newline() const { return _newline; }

 private:
  bool _usable = false;
  bool _newline = false;
  std::size_t _count = 0;
  std::size_t _tail = 0;
  tStep _steps[kMaxSteps] = {};
};

}  // namespace nTOVAL100
