#include "tFormatEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "../platform/moxMemory.h"
#include "../support/internal/tCompilerHints.h"
#include "../support/internal/tNumberText.h"
#include "tFormatDirective.h"
#include "tFormatProgram.h"
#include "../support/textCopy.h"

namespace nTOVAL100 {

namespace {

// One argument slot of the variadic list as the platform's slot-sized unsigned integer. Integer
// conversions take the low 32 (or 16) bits of it, whatever integer type the caller passed.
#if defined(_WIN64)
typedef unsigned long long tSlot;
#else
typedef unsigned long tSlot;
#endif

// Limits for what a floating conversion hands to the standard library. The precision limit is
// beyond the longest exact decimal expansion of a double, and the width limit beyond any area
// plus the longest such conversion, so the characters that fit the area are unchanged.
constexpr std::uint32_t kFloatPrecisionLimit = 1100;
constexpr std::uint32_t kFloatWidthLimit = 8192;

const char kInvalidConversion[] = "<<invalid conversion specifier '";
const char kInvalidConversionEnd[] = "'>>";
const char kAllocationError[] = "<<memory allocation error>>";

typedef tFormatDirective tDirective;

// Two's complement reading of 32 bits.
std::int32_t toSigned32(std::uint32_t v) {
  return v <= 0x7FFFFFFFu ? static_cast<std::int32_t>(v) : -static_cast<std::int32_t>(~v) - 1;
}

class tEngine {
 public:
  tEngine(char* out, unsigned int size, va_list arguments, tFormatEngine::tTextFacts& facts)
      : _out(out), _size(size), _facts(facts) {
    va_copy(_arguments, arguments);
  }
  ~tEngine() { va_end(_arguments); }
  tEngine(const tEngine&) = delete;
  tEngine& operator=(const tEngine&) = delete;

  int run(const char* format);
  int run(const tFormatProgram& program, const char* format);

 private:
  std::size_t room() const { return _size - _position; }
  bool full() const { return _position >= _size; }
  // Terminates the text when room remains.
  int finish() {
    if (_position >= _size) return -1;
    _out[_position] = '\0';
    return static_cast<int>(_position);
  }

  void put(char c) {
    if (_position < _size) _out[_position++] = c;
  }
  void put(const char* text, std::size_t length) {
    const std::size_t n = length < room() ? length : room();
    copyText(_out + _position, text, n);
    _position += static_cast<unsigned int>(n);
  }
  void repeat(char c, std::uint64_t count) {
    const std::size_t n = count < room() ? static_cast<std::size_t>(count) : room();
    if (n == 0) return;
    fillText(_out + _position, c, n);
    _position += static_cast<unsigned int>(n);
  }

  tSlot slot() { return va_arg(_arguments, tSlot); }
  std::uint32_t low32() { return static_cast<std::uint32_t>(slot() & 0xFFFFFFFFu); }
  // A "*" width or precision: the low 32 bits as a signed number.
  std::int32_t starArgument() { return toSigned32(low32()); }

  void integer(const tDirective& directive, bool negative, std::uint32_t magnitude, char conversion);
  void narrowString(const tDirective& directive, const char* text);
  void wideString(const tDirective& directive, const wchar_t* text);
  void floating(const tDirective& directive, char conversion);
  // Writes one conversion; false when the conversion is not known (its error text was written and
  // formatting ends).
  bool convert(const tDirective& directive, char conversion);
  void bare(std::uint32_t v, unsigned int radix, char conversion);

  char* _out;
  unsigned int _size;
  unsigned int _position = 0;
  va_list _arguments;
  tFormatEngine::tTextFacts& _facts;
};

// The number of digits of v in radix 10, 16 or 8.
std::size_t digitCount(std::uint32_t v, unsigned int radix) {
  if (radix == 10) {
    if (v < 10000) return 1 + (v >= 10) + (v >= 100) + (v >= 1000);
    if (v < 100000000) return 5 + (v >= 100000) + (v >= 1000000) + (v >= 10000000);
    return 9 + (v >= 1000000000);
  }
#if defined(__GNUC__)
  const std::size_t bits = 32 - static_cast<std::size_t>(__builtin_clz(v | 1));
#else
  std::size_t bits = 1;
  for (std::uint32_t rest = v >> 1; rest != 0; rest >>= 1) ++bits;
#endif
  return radix == 16 ? (bits + 3) / 4 : (bits + 2) / 3;
}

// Writes the digits of v so that they end just before end. Inline in the field writer, whose
// cost it mostly is.
TOVALU_ALWAYS_INLINE inline void digitsBackwards(std::uint32_t v, unsigned int radix, char conversion, char* end) {
  if (radix == 10) {
    tNumberText::decimalBackwards(v, end);
  } else if (radix == 16) {
    tNumberText::hexBackwards(v, end, conversion == 'x');
  } else {
    do {
      *--end = static_cast<char>('0' + (v & 7u));
      v >>= 3;
    } while (v != 0);
  }
}

void tEngine::integer(const tDirective& directive, bool negative, std::uint32_t magnitude, char conversion) {
  const unsigned int radix = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  const std::size_t count = digitCount(magnitude, radix);

  // A bare field, the common case: the digits alone.
  if (!negative && !directive.hasWidth && !directive.hasPrecision && !directive.space && !directive.plus &&
      !directive.hash && count <= room()) {
    _position += static_cast<unsigned int>(count);
    digitsBackwards(magnitude, radix, conversion, _out + _position);
    return;
  }

  char lead[3];
  std::size_t leadCount = 0;
  if (radix == 10) {
    if (negative) lead[leadCount++] = '-';
    else if (directive.space) lead[leadCount++] = ' ';
    else if (directive.plus) lead[leadCount++] = '+';
  } else if (directive.hash) {
    lead[leadCount++] = '0';
    if (radix == 16) lead[leadCount++] = conversion;  // "x" or "X"
  }

  const std::uint64_t zeros = directive.hasPrecision && directive.precision > count ? directive.precision - count : 0;
  const std::uint64_t body = leadCount + zeros + count;
  const std::uint64_t pad = directive.width > body ? directive.width - body : 0;
  const bool zeroPad = !directive.minus && directive.zero && !directive.hasPrecision;

  // The digits are written in place, not formed aside and copied: a copy that reads them right
  // after they were stored stalls the processor.
  if (body + pad <= room()) {
    char* p = _out + _position;
    _position += static_cast<unsigned int>(body + pad);
    if (pad > 0 && !directive.minus && !zeroPad) {
      fillText(p, ' ', static_cast<std::size_t>(pad));
      p += pad;
    }
    for (std::size_t i = 0; i < leadCount; ++i) *p++ = lead[i];
    const std::uint64_t leadingZeros = zeroPad ? pad + zeros : zeros;
    if (leadingZeros > 0) {
      fillText(p, '0', static_cast<std::size_t>(leadingZeros));
      p += leadingZeros;
    }
    p += count;
    digitsBackwards(magnitude, radix, conversion, p);
    if (pad > 0 && directive.minus) fillText(p, ' ', static_cast<std::size_t>(pad));
    return;
  }

  // Near the end of the area: formed aside and cut to the room left.
  char digits[24];
  digitsBackwards(magnitude, radix, conversion, digits + count);
  if (directive.minus) {
    put(lead, leadCount);
    repeat('0', zeros);
    put(digits, count);
    repeat(' ', pad);
  } else if (zeroPad) {
    put(lead, leadCount);
    repeat('0', pad + zeros);
    put(digits, count);
  } else {
    repeat(' ', pad);
    put(lead, leadCount);
    repeat('0', zeros);
    put(digits, count);
  }
}

void tEngine::narrowString(const tDirective& directive, const char* text) {
  if (text == nullptr) text = "";
  std::size_t length = 0;
  if (directive.hasPrecision) {
    while (length < directive.precision && text[length] != '\0') ++length;
  } else {
    length = std::strlen(text);
  }
  const std::uint64_t pad = directive.width > length ? directive.width - length : 0;
  // The string is searched here rather than the whole text by its user.
  if (length > 0 && std::memchr(text, '\n', length) != nullptr) _facts.mayHoldNewline = true;
  if (!directive.minus) repeat(' ', pad);
  put(text, length);
  if (directive.minus) repeat(' ', pad);
}

void tEngine::wideString(const tDirective& directive, const wchar_t* text) {
  if (text == nullptr) text = L"";
  std::size_t length = 0;
  if (directive.hasPrecision) {
    while (length < directive.precision && text[length] != L'\0') ++length;
  } else {
    length = std::wcslen(text);
  }
  const std::uint64_t pad = directive.width > length ? directive.width - length : 0;
  if (length > 0) {
    _facts.mayHoldNewline = true;
    _facts.mayHoldNul = true;
  }
  if (!directive.minus) repeat(' ', pad);
  // Each wide character as its low 8 bits; stops when the area is full.
  for (std::size_t i = 0; i < length && !full(); ++i) {
    put(static_cast<char>(static_cast<unsigned char>(static_cast<std::uint32_t>(text[i]) & 0xFFu)));
  }
  if (directive.minus) repeat(' ', pad);
}

// Writes the decimal digits of v at p; returns the position after them.
char* appendDecimal(char* p, std::uint32_t v) {
  char digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (count > 0) *p++ = digits[--count];
  return p;
}

#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
void tEngine::floating(const tDirective& directive, char conversion) {
  // Only "L" changes the argument type; "h" means nothing for a floating value and is left out.
  long double longValue = 0;
  double value = 0;
  if (directive.length == 'L') longValue = va_arg(_arguments, long double);
  else value = va_arg(_arguments, double);

  // The conversion's text, with "*" replaced by the numbers it took from the argument list.
  const std::size_t size = 1 + directive.flagCount + 1 + 12 + 1 + 12 + 1 + 1 + 1;
  char* const text = static_cast<char*>(_memNewUsingCRT(size, 0, nullptr));
  if (text == nullptr) {
    put(kAllocationError, sizeof kAllocationError - 1);
    return;
  }
  char* p = text;
  *p++ = '%';
  std::memcpy(p, directive.flags, directive.flagCount);
  p += directive.flagCount;
  if (directive.minus && std::memchr(directive.flags, '-', directive.flagCount) == nullptr) *p++ = '-';
  if (directive.hasWidth) p = appendDecimal(p, directive.width < kFloatWidthLimit ? directive.width : kFloatWidthLimit);
  if (directive.hasPrecision) {
    *p++ = '.';
    p = appendDecimal(p, directive.precision < kFloatPrecisionLimit ? directive.precision : kFloatPrecisionLimit);
  }
  if (directive.length == 'l' || directive.length == 'L') *p++ = directive.length;
  *p++ = conversion;
  *p = '\0';

  const std::size_t space = room();
  const int n = directive.length == 'L' ? std::snprintf(_out + _position, space, text, longValue)
                                        : std::snprintf(_out + _position, space, text, value);
  _memDelete(text);
  if (n < 0) {
    _out[_position] = '\0';
  } else if (static_cast<std::size_t>(n) >= space) {
    _position = _size;  // cut by the bounded print: the area is full
  } else {
    _position += static_cast<unsigned int>(n);
  }
}
#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif

// Inline in both runs, so that a conversion costs no call more than its field.
TOVALU_ALWAYS_INLINE inline bool tEngine::convert(const tDirective& directive, char conversion) {
  // What the conversion takes is the grammar's word, which the compile-time check of putf reads
  // as well.
  switch (tDirective::argumentOf(conversion, directive.length)) {
    case tDirective::kNoArgument: put('%'); break;
    case tDirective::kSigned: {
      const std::uint32_t raw = low32();
      // With "h" the low 16 bits, sign-extended.
      const std::uint32_t bits = directive.length != 'h' ? raw
                                 : (raw & 0x8000u) != 0  ? (raw | 0xFFFF0000u)
                                                         : (raw & 0xFFFFu);
      const std::int32_t v = toSigned32(bits);
      const bool negative = v < 0;
      const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
      integer(directive, negative, magnitude, conversion);
      break;
    }
    case tDirective::kUnsigned: {
      const std::uint32_t raw = low32();
      integer(directive, false, directive.length == 'h' ? raw & 0xFFFFu : raw, conversion);
      break;
    }
    case tDirective::kFloating:
    case tDirective::kLongFloating: floating(directive, conversion); break;
    case tDirective::kNarrowText: narrowString(directive, va_arg(_arguments, const char*)); break;
    case tDirective::kWideText: wideString(directive, va_arg(_arguments, const wchar_t*)); break;
    case tDirective::kIgnored: static_cast<void>(slot()); break;
    case tDirective::kInvalid:
      // Also the end of the format right after the conversion's start: the missing character is
      // shown as nothing rather than as a NUL that would end the text early.
      put(kInvalidConversion, sizeof kInvalidConversion - 1);
      if (conversion != '\0') put(conversion);
      if (conversion == '\n') _facts.mayHoldNewline = true;
      put(kInvalidConversionEnd, sizeof kInvalidConversionEnd - 1);
      return false;
  }
  return true;
}

int tEngine::run(const char* format) {
  const char* f = format != nullptr ? format : "";
  while (*f != '\0' && !full()) {
    if (*f != '%') {
      const char* end = f;
      bool newline = false;
      for (; *end != '\0' && *end != '%'; ++end) newline |= *end == '\n';
      if (newline) _facts.mayHoldNewline = true;
      // Mostly a single separator between two conversions.
      if (end - f == 1) put(*f);
      else put(f, static_cast<std::size_t>(end - f));
      f = end;
      continue;
    }

    // A bare integer conversion, the common case, has nothing to parse.
    static const tDirective kBare;
    tDirective parsed;
    const char next = f[1];
    const bool bare = next == 'd' || next == 'u' || next == 'x' || next == 'X' || next == 'i';
    const char* p = bare ? f + 1 : parsed.parse(f + 1, [this] { return starArgument(); });
    if (!convert(bare ? kBare : parsed, *p)) return finish();
    f = p + 1;
  }
  return finish();
}

// A bare integer conversion of a program: the digits alone where they fit, else the field writer
// cuts them.
TOVALU_ALWAYS_INLINE inline void tEngine::bare(std::uint32_t v, unsigned int radix, char conversion) {
  const std::size_t count = digitCount(v, radix);
  if (count > room()) {
    static const tDirective kBare;
    integer(kBare, false, v, conversion);
    return;
  }
  _position += static_cast<unsigned int>(count);
  digitsBackwards(v, radix, conversion, _out + _position);
}

int tEngine::run(const tFormatProgram& program, const char* format) {
  typedef tFormatProgram::tStep tStep;
  // The program knows where the format's own text holds a newline; what the conversions write
  // they tell themselves.
  if (program.newline()) _facts.mayHoldNewline = true;
  const char* f = format;
  for (std::size_t i = 0, count = program.count(); i < count && !full(); ++i) {
    const tStep& step = program.step(i);
    if (step.literal == 1) put(*f);
    else if (step.literal > 1) put(f, step.literal);
    f += step.literal;
    if (full()) break;

    switch (step.kind) {
      case tStep::kBareSigned: {
        const std::int32_t v = toSigned32(low32());
        if (v >= 0) {
          bare(static_cast<std::uint32_t>(v), 10, step.conversion);
        } else {
          static const tDirective kBare;
          integer(kBare, true, 0u - static_cast<std::uint32_t>(v), step.conversion);
        }
        break;
      }
      case tStep::kBareUnsigned: bare(low32(), 10, step.conversion); break;
      case tStep::kBareLowerHex:
      case tStep::kBareUpperHex: bare(low32(), 16, step.conversion); break;
      default:
        if (step.needs == 0) {
          convert(step.directive, step.conversion);
          break;
        }
        {
          tDirective directive = step.directive;
          directive.flags = f + 1;
          // The numbers in the order the format reads them, with the meaning parse gives them.
          if ((step.needs & tStep::kStarWidth) != 0) directive.starWidth(starArgument());
          if ((step.needs & tStep::kStarPrecision) != 0) directive.starPrecision(starArgument());
          convert(directive, step.conversion);
        }
        break;
    }
    f += step.span;
  }
  if (program.tail() > 0 && !full()) put(f, program.tail());
  return finish();
}

}  // namespace

int tFormatEngine::format(char* out, unsigned int size, const char* format, va_list arguments) {
  tTextFacts facts;
  return tFormatEngine::format(out, size, format, arguments, facts);
}

int tFormatEngine::format(char* out, unsigned int size, const char* format, va_list arguments, tTextFacts& facts) {
  if (out == nullptr) size = 0;
  tEngine engine(out, size, arguments, facts);
  return engine.run(format);
}

int tFormatEngine::format(char* out, unsigned int size, const tFormatProgram& program, const char* format,
                          va_list arguments, tTextFacts& facts) {
  if (out == nullptr) size = 0;
  tEngine engine(out, size, arguments, facts);
  if (!program.usable() || format == nullptr) return engine.run(format);
  return engine.run(program, format);
}

int tFormatEngine::formatArguments(char* out, unsigned int size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = tFormatEngine::format(out, size, format, arguments);
  va_end(arguments);
  return result;
}

}  // namespace nTOVAL100
