// The number text and the number parser that everything printing or reading numbers shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../tovaluExport.h"

namespace nTOVAL100 {

// Digit tables of the number formatters: two digits per lookup.
namespace nNumberTextTables {

// "00" to "FF" and "00" to "ff".
struct tHexPairs {
  char upper[512];
  char lower[512];
  constexpr tHexPairs() : upper(), lower() {
    for (unsigned int i = 0; i < 256; ++i) {
      upper[2 * i] = "0123456789ABCDEF"[i >> 4];
      upper[2 * i + 1] = "0123456789ABCDEF"[i & 0xFu];
      lower[2 * i] = "0123456789abcdef"[i >> 4];
      lower[2 * i + 1] = "0123456789abcdef"[i & 0xFu];
    }
  }
};
inline constexpr tHexPairs kHexPairs{};

// "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace nNumberTextTables

class TOVALU_API tNumberText {
 public:
  // Room for the longest number text: "2#" and 64 binary digits, plus a terminator.
  static constexpr unsigned int kTextSize = 72;

  // Writes v in radix: radix 16 as "0x" and the digits, radix 10 as the digits alone, any other
  // radix as the radix in decimal, "#" and the digits. Digits above 9 are upper-case letters; no
  // padding, zero is "0". A radix below 2 is taken as 10. The text is written into out (at least
  // kTextSize bytes) and terminated; returns its length.
  static unsigned int format(std::uint64_t v, unsigned long radix, char* out);

  // Like format, for a signed value: "-" before the magnitude of a negative value.
  static unsigned int formatSigned(std::int64_t v, unsigned long radix, char* out);

  // Whether a number text in radix can hold a newline: the character of a digit value d from 10
  // on is "A" + d - 10 taken as a byte, which is the newline for d = 211 (and every 256 after).
  static constexpr bool digitsMayHoldNewline(unsigned long radix) { return radix > kFirstNewlineDigit; }
  static constexpr unsigned long kFirstNewlineDigit = 256 + '\n' + 10 - 'A';

  // Writes the decimal digits of v (two at a time) so that they end just before end; returns
  // where they start. For formatters that place digits themselves; writes at most 20 bytes.
  // Inline, so that the formatters' digit loops need no call.
  template <typename tUnsigned>
  static char* decimalBackwards(tUnsigned v, char* end) {
    static_assert(tUnsigned(-1) > 0, "an unsigned type");
    // 32-bit arithmetic where the value allows it is cheaper.
    if (sizeof v > 4 && v <= 0xFFFFFFFFu) return decimalBackwards(static_cast<std::uint32_t>(v), end);
    while (v >= 100) {
      const unsigned int pair = static_cast<unsigned int>(v % 100) * 2;
      v /= 100;
      end -= 2;
      end[0] = nNumberTextTables::kDigitPairs[pair];
      end[1] = nNumberTextTables::kDigitPairs[pair + 1];
    }
    if (v >= 10) {
      const unsigned int pair = static_cast<unsigned int>(v) * 2;
      end -= 2;
      end[0] = nNumberTextTables::kDigitPairs[pair];
      end[1] = nNumberTextTables::kDigitPairs[pair + 1];
    } else {
      *--end = static_cast<char>('0' + v);
    }
    return end;
  }

  // Writes the hexadecimal digits of v (two at a time, upper- or lower-case) so that they end
  // just before end; returns where they start. Writes at most 16 bytes.
  static char* hexBackwards(std::uint64_t v, char* end, bool lowerCase = false) {
    const char* const pairs = lowerCase ? nNumberTextTables::kHexPairs.lower : nNumberTextTables::kHexPairs.upper;
    while (v >= 0x100) {
      const unsigned int pair = static_cast<unsigned int>(v & 0xFFu) * 2;
      v >>= 8;
      end -= 2;
      end[0] = pairs[pair];
      end[1] = pairs[pair + 1];
    }
    if (v >= 0x10) {
      end -= 2;
      end[0] = pairs[2 * v];
      end[1] = pairs[2 * v + 1];
    } else {
      *--end = pairs[2 * v + 1];
    }
    return end;
  }


  // Reads an unsigned 32-bit number: leading white space is skipped; "0x" starts hexadecimal
  // digits; otherwise decimal digits, and when a "#" follows them the value modulo 256 is the
  // radix of the digits after it (only "0" up to "0" + radix - 1). No sign; no digits give 0;
  // overflow wraps. When end is given it receives the position after the last character used.
  static std::uint32_t parse(const char* text, const char** end = nullptr);

  // Reads count bytes written as pairs of hexadecimal digits (either case) from digits into out;
  // false when a digit is not hexadecimal (out then holds the bytes read before it).
  static bool decodeHex(const char* digits, std::size_t count, char* out);
};

}  // namespace nTOVAL100
