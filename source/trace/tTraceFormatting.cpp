// The value outputs of the trace: numbers, floating values, booleans, pointers, versions,
// statuses, memory-block references, hex dumps and formatted text.
#include <cstdarg>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../status/tStatus2.h"
#include "../support/internal/tCompilerHints.h"
#include "tFormatCache.h"
#include "tFormatEngine.h"
#include "../support/internal/tNumberText.h"
#include "tTrace.h"
#include "../support/textCopy.h"

namespace nTOVAL100 {

namespace {

const char kOverlongWarning[] = "!!!Formatted string exceeds kMaxTraceLine characters!!!!";

const char kHexDigits[] = "0123456789ABCDEF";

char* putHex(char* p, std::uint64_t v, unsigned int digits) {
  for (unsigned int i = digits; i-- > 0;) *p++ = kHexDigits[(v >> (4 * i)) & 0xFu];
  return p;
}

// The number of decimal digits of v: from its bit width (log10 2 is about 1233 / 4096), less one
// when v is below the power of ten that width suggests.
std::size_t decimalDigits(std::uint64_t v) {
  constexpr const std::uint64_t* kPowers = nNumberTextTables::kPowersOfTen;
#if defined(__GNUC__)
  // v | 1 has as many digits as v (a power of ten is never one more than an even number) and is
  // never 0.
  const std::uint64_t w = v | 1;
  const unsigned int bits = 64 - static_cast<unsigned int>(__builtin_clzll(w));
  const unsigned int guess = (bits * 1233) >> 12;  // digits - 1, or one more than that
  return guess + 1 - (w < kPowers[guess] ? 1 : 0);
#else
  std::size_t n = 1;
  while (n < 20 && v >= kPowers[n]) ++n;
  return n;
#endif
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Integers

// A number text holds a newline only in a radix whose digits reach one, so in any other radix it
// is appended without a search for one. Decimal digits, the common case, are formed in place.
void tTrace::_putUnsigned(tThreadLine& line, unsigned __int64 v, unsigned long radix) {
  char text[tNumberText::kTextSize];
  if (radix == 10 || radix < 2) {
    // Straight into the line buffer when the digits fit without filling it.
    const std::size_t digits = decimalDigits(v);
    if (digits < static_cast<std::size_t>(line.end() - line.position)) {
      line.position += digits;
      tNumberText::decimalBackwards(v, line.position);
      return;
    }
    char* const first = tNumberText::decimalBackwards(v, text + sizeof text);
    _appendRun(line, first, static_cast<std::size_t>(text + sizeof text - first), false);
    return;
  }
  const unsigned int length = tNumberText::format(v, radix, text);
  _appendRun(line, text, length, tNumberText::digitsMayHoldNewline(radix) && holdsNewline(text, length));
}

void tTrace::_putSigned(tThreadLine& line, __int64 v, unsigned long radix) {
  char text[tNumberText::kTextSize];
  if (radix == 10 || radix < 2) {
    // The magnitude in unsigned arithmetic, so the most negative value prints correctly.
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    // Straight into the line buffer when the sign and digits fit without filling it.
    const std::size_t length = decimalDigits(magnitude) + (v < 0 ? 1 : 0);
    if (length < static_cast<std::size_t>(line.end() - line.position)) {
      line.position += length;
      char* const digits = tNumberText::decimalBackwards(magnitude, line.position);
      if (v < 0) digits[-1] = '-';
      return;
    }
    char* first = tNumberText::decimalBackwards(magnitude, text + sizeof text);
    if (v < 0) *--first = '-';
    _appendRun(line, first, static_cast<std::size_t>(text + sizeof text - first), false);
    return;
  }
  const unsigned int length = tNumberText::formatSigned(v, radix, text);
  _appendRun(line, text, length, tNumberText::digitsMayHoldNewline(radix) && holdsNewline(text, length));
}

// ---------------------------------------------------------------------------------------------
// Floating values, versions, statuses

void tTrace::_putDouble(tThreadLine& line, double v) {
  // The text of "%.16e": one digit, a point, 16 digits and the exponent with its sign and at
  // least two digits; the longest is "-1.0000000000000000e+308".
  char text[32];
#if defined(__cpp_lib_to_chars)
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 16);
  if (r.ec == std::errc()) _append(line, text, static_cast<std::size_t>(r.ptr - text));
#else
  const int n = std::snprintf(text, sizeof text, "%.16e", v);
  if (n > 0)
    _append(line, text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
#endif
}

void tTrace::_putVersion(tThreadLine& line, tSSVersion v) {
  char text[32];
  const unsigned int length = v.toStringInterface(text, sizeof text);
  _append(line, text, length < sizeof text ? length : sizeof text - 1);
}

void tTrace::_putStatus(const tStatus2& s) {
  char text[1024];
  text[0] = '\0';
  s.toString(text, sizeof text);
  text[sizeof text - 1] = '\0';
  _appendText(text);
}

// ---------------------------------------------------------------------------------------------
// Hex dump

void tTrace::_putDump(const void* data, unsigned long length, unsigned long unitSize) {
  if (unitSize == 0) unitSize = 1;
  const unsigned char* const bytes = static_cast<const unsigned char*>(data);
  const unsigned long group = length < unitSize ? (length < 16 ? length : 16) : (unitSize < 16 ? unitSize : 16);
  const unsigned long groups = 16 / group;
  const unsigned long perLine = groups * group;
  const std::uint64_t base = reinterpret_cast<std::uintptr_t>(data);

  // Address (16), ": ", 16 bytes as 2 digits with at least one space per group (48), ": ",
  // 16 characters and the newline: at most 85 characters.
  char line[96];
  for (unsigned long offset = 0; offset < length; offset += perLine) {
    char* p = putHex(line, base + offset, 16);
    *p++ = ':';
    *p++ = ' ';
    for (unsigned long g = 0; g < groups; ++g) {
      const unsigned long start = offset + g * group;
      const unsigned long remaining = start < length ? length - start : 0;
      if (group == 4 && remaining >= 4) {
        const std::uint32_t v =
            static_cast<std::uint32_t>(bytes[start]) | static_cast<std::uint32_t>(bytes[start + 1]) << 8 |
            static_cast<std::uint32_t>(bytes[start + 2]) << 16 | static_cast<std::uint32_t>(bytes[start + 3]) << 24;
        p = putHex(p, v, 8);
      } else if (group == 2 && remaining >= 2) {
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[start]) | static_cast<std::uint32_t>(bytes[start + 1])
                                                                               << 8;
        p = putHex(p, v, 4);
      } else {
        for (unsigned long i = 0; i < group; ++i) {
          if (i < remaining) {
            p = putHex(p, bytes[start + i], 2);
          } else {
            *p++ = 'X';
            *p++ = 'X';
          }
        }
      }
      *p++ = ' ';
    }
    *p++ = ':';
    *p++ = ' ';
    const unsigned long shown = length - offset < perLine ? length - offset : perLine;
    for (unsigned long i = 0; i < shown; ++i) {
      const unsigned char c = bytes[offset + i];
      *p++ = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.';
    }
    *p++ = '\n';
    _append(_threadLine(), line, static_cast<std::size_t>(p - line));
  }
}

// ---------------------------------------------------------------------------------------------
// Formatted text

// The text of a line that is written. Inline in both callers, so that neither pays a call more.
TOVALU_ALWAYS_INLINE inline void tTrace::_putFormatted(tThreadLine& line, const char* format, va_list arguments) {
  char text[kMaxTraceLine];
  tFormatEngine::tTextFacts facts;
  // A format is read once (kept by its address) where it can be; otherwise at each call.
  const tFormatProgram* program = tFormatCache::find(format);
  const int n = program != nullptr ? tFormatEngine::format(text, sizeof text, *program, format, arguments, facts)
                                   : tFormatEngine::format(text, sizeof text, format, arguments, facts);
  std::size_t length = static_cast<std::size_t>(n);
  if (n < 0) {
    length = sizeof text - 1;
    _append(line, kOverlongWarning, sizeof kOverlongWarning - 1);
  }
  // The text ends at its first NUL (a wide character can format to one).
  if (facts.mayHoldNul) {
    const void* nul = std::memchr(text, '\0', length);
    if (nul != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  }
  // Numbers and the format's own text without a newline need no search for one.
  if (length > 0 && _isWriting(line))
    _appendRun(line, text, length, facts.mayHoldNewline && holdsNewline(text, length));
}

tTrace& tTrace::putf(const char* format, ...) {
  // Nothing would be appended, so nothing is formatted (a rejected line stays cheap).
  tThreadLine& line = _threadLine();
  if (!_isWriting(line)) return *this;
  va_list arguments;
  va_start(arguments, format);
  _putFormatted(line, format, arguments);
  va_end(arguments);
  return *this;
}

tTrace& tTrace::putfUnchecked(const char* format, ...) {
  // Nothing would be appended, so nothing is formatted (a rejected line stays cheap).
  tThreadLine& line = _threadLine();
  if (!_isWriting(line)) return *this;
  va_list arguments;
  va_start(arguments, format);
  _putFormatted(line, format, arguments);
  va_end(arguments);
  return *this;
}

void tTrace::_putfList(tThreadLine& line, const char* format, va_list arguments) {
  if (_isWriting(line)) _putFormatted(line, format, arguments);
}

}  // namespace nTOVAL100
