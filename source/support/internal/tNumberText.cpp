#include "tNumberText.h"

#include <cstring>

namespace nTOVAL100 {

unsigned int tNumberText::format(std::uint64_t v, unsigned long radix, char* out) {
  if (radix < 2) radix = 10;
  unsigned int n = 0;
  if (radix == 16) {
    out[n++] = '0';
    out[n++] = 'x';
  } else if (radix != 10) {
    // The radix in decimal, then "#".
    char radixDigits[24];
    const char* first = decimalBackwards(radix, radixDigits + sizeof radixDigits);
    const std::size_t length = static_cast<std::size_t>(radixDigits + sizeof radixDigits - first);
    std::memcpy(out + n, first, length);
    n += static_cast<unsigned int>(length);
    out[n++] = '#';
  }
  // The digits are produced from the least significant end into a scratch area, then moved to
  // their place in one piece: at most 64 binary digits.
  char digits[64];
  char* const end = digits + sizeof digits;
  char* p;
  if (radix == 10) {
    p = decimalBackwards(v, end);
  } else if (radix == 16) {
    p = hexBackwards(v, end);
  } else {
    p = end;
    do {
      // Digit values from 10 on are "A" onwards, also beyond "Z" for a radix above 36.
      const std::uint64_t d = v % radix;
      *--p = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
      v /= radix;
    } while (v != 0);
  }
  const std::size_t count = static_cast<std::size_t>(end - p);
  std::memcpy(out + n, p, count);
  n += static_cast<unsigned int>(count);
  out[n] = '\0';
  return n;
}

unsigned int tNumberText::formatSigned(std::int64_t v, unsigned long radix, char* out) {
  if (v >= 0) return format(static_cast<std::uint64_t>(v), radix, out);
  out[0] = '-';
  // The magnitude in unsigned arithmetic, so the most negative value prints correctly.
  const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(v);
  return 1 + format(magnitude, radix, out + 1);
}

std::uint32_t tNumberText::parse(const char* text, const char** end) {
  if (text == nullptr) {
    if (end != nullptr) *end = text;
    return 0;
  }
  const char* p = text;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  std::uint32_t value = 0;
  if (p[0] == '0' && p[1] == 'x') {
    p += 2;
    for (;; ++p) {
      unsigned int d;
      if (*p >= '0' && *p <= '9') d = static_cast<unsigned int>(*p - '0');
      else if (*p >= 'A' && *p <= 'F') d = static_cast<unsigned int>(*p - 'A' + 10);
      else if (*p >= 'a' && *p <= 'f') d = static_cast<unsigned int>(*p - 'a' + 10);
      else break;
      value = value * 16u + d;
    }
  } else {
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<std::uint32_t>(*p++ - '0');
    if (*p == '#') {
      ++p;
      const std::uint32_t radix = value % 256u;
      value = 0;
      // Digits are the characters "0" up to "0" + radix - 1; letters never count.
      for (;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < '0' || c >= '0' + radix) break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) break;
        value = value * radix + (c - '0');
      }
    }
  }
  if (end != nullptr) *end = p;
  return value;
}

bool tNumberText::decodeHex(const char* digits, std::size_t count, char* out) {
  const auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const int high = value(digits[2 * i]);
    const int low = high < 0 ? -1 : value(digits[2 * i + 1]);
    if (low < 0) return false;
    out[i] = static_cast<char>(high * 16 + low);
  }
  return true;
}

}  // namespace nTOVAL100
