// The number text and the number parser that everything printing or reading numbers shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../../tovaluExport.h"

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
inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

// 10 to the power of the index, 10^0 to 10^19.
inline constexpr std::uint64_t kPowersOfTen[20] = {1ull,
                                                   10ull,
                                                   100ull,
                                                   1000ull,
                                                   10000ull,
                                                   100000ull,
                                                   1000000ull,
                                                   10000000ull,
                                                   100000000ull,
                                                   1000000000ull,
                                                   10000000000ull,
                                                   100000000000ull,
                                                   1000000000000ull,
                                                   10000000000000ull,
                                                   100000000000000ull,
                                                   1000000000000000ull,
                                                   10000000000000000ull,
                                                   100000000000000000ull,
                                                   1000000000000000000ull,
                                                   10000000000000000000ull};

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

  // Writes the decimal digits of v at out (at most 20 bytes, not terminated) and returns their
  // count: the digits are counted first, then written in their place.
  static unsigned int decimalInPlace(std::uint64_t v, char* out) {
    unsigned int count = 1;
    while (count < 20 && v >= nNumberTextTables::kPowersOfTen[count]) ++count;
    decimalBackwards(v, out + count);
    return count;
  }

  // Writes the hexadecimal digits of v (upper-case, no leading zeros, zero is "0") at out, eight
  // digits at a time, and returns their count. Needs 16 bytes of room at out: the bytes after
  // the digits are overwritten with characters the caller writes over or cuts off.
  static unsigned int hexInPlace(std::uint64_t v, char* out) {
#if defined(__GNUC__)
    const unsigned int count = v == 0 ? 1 : static_cast<unsigned int>(64 - __builtin_clzll(v) + 3) / 4;
#else
    unsigned int count = 1;
    for (std::uint64_t rest = v >> 4; rest != 0; rest >>= 4) ++count;
#endif
    // The digits moved to the top, so that the first count characters written are the digits.
    const std::uint64_t top = v << (4 * (16 - count));
    hexWord(static_cast<std::uint32_t>(top >> 32), out);
    if (count > 8) hexWord(static_cast<std::uint32_t>(top), out + 8);
    return count;
  }

  // Reads an unsigned 32-bit number: leading white space is skipped; "0x" starts hexadecimal
  // digits; otherwise decimal digits, and when a "#" follows them the value modulo 256 is the
  // radix of the digits after it (only "0" up to "0" + radix - 1). No sign; no digits give 0;
  // overflow wraps. When end is given it receives the position after the last character used.
  static std::uint32_t parse(const char* text, const char** end = nullptr);

  // Reads count bytes written as pairs of hexadecimal digits (either case) from digits into out;
  // false when a digit is not hexadecimal (out then holds the bytes read before it).
  static bool decodeHex(const char* digits, std::size_t count, char* out);

 private:
  // The eight upper-case hexadecimal digits of v, most significant first, at out: each nibble
  // spread to a byte of its own, then turned into its character in all bytes at once.
  static void hexWord(std::uint32_t v, char* out) {
    std::uint64_t x = v;
    x = ((x & 0xFFFF0000u) << 16) | (x & 0x0000FFFFu);
    x = ((x & 0x0000FF000000FF00ull) << 8) | (x & 0x000000FF000000FFull);
    x = ((x & 0x00F000F000F000F0ull) << 4) | (x & 0x000F000F000F000Full);
    // Bytes holding 10 to 15 get the distance from "9" + 1 to "A" on top of "0".
    const std::uint64_t letters = ((x + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
    const std::uint64_t text = x + 0x3030303030303030ull + letters * 7;
    // The most significant digit is in the highest byte and goes first.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const std::uint64_t inOrder = __builtin_bswap64(text);
    std::memcpy(out, &inOrder, sizeof inOrder);
#else
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(text >> (56 - 8 * i));
#endif
  }
};

}  // namespace nTOVAL100
