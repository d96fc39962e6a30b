// Copying and scanning the short pieces that trace text is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nTOVAL100 {

// Copies n bytes. Pieces of up to 16 bytes (separators, numbers, field texts) are moved with two
// overlapping fixed-size copies, which compile to plain loads and stores; longer ones go to the C
// library. Reads and writes stay within the n bytes of either side.
inline void copyText(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(to, from, n);
      return;
    }
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Writes n copies of c. Up to 32 bytes (field padding) are written as overlapping 8-byte words;
// longer runs go to the C library. Writes stay within the n bytes.
inline void fillText(char* to, char c, std::size_t n) {
  if (n >= 8) {
    if (n > 32) {
      std::memset(to, c, n);
      return;
    }
    const std::uint64_t word = 0x0101010101010101ull * static_cast<unsigned char>(c);
    std::memcpy(to, &word, 8);
    if (n > 16) std::memcpy(to + 8, &word, 8);
    if (n > 24) std::memcpy(to + 16, &word, 8);
    std::memcpy(to + n - 8, &word, 8);
  } else if (n >= 4) {
    const std::uint32_t word = 0x01010101u * static_cast<unsigned char>(c);
    std::memcpy(to, &word, 4);
    std::memcpy(to + n - 4, &word, 4);
  } else if (n > 0) {
    to[0] = c;
    to[n / 2] = c;
    to[n - 1] = c;
  }
}

// Whether any of the 8 bytes of word is a newline: the classic test for a zero byte, applied to
// the word with every newline turned into zero.
inline bool wordHoldsNewline(std::uint64_t word) {
  const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// Whether the n bytes at text hold a newline. Up to 16 bytes are tested as two overlapping words;
// longer texts go to the C library. Reads stay within the n bytes.
inline bool holdsNewline(const char* text, std::size_t n) {
  if (n > 16) return std::memchr(text, '\n', n) != nullptr;
  if (n >= 8) {
    std::uint64_t first, last;
    std::memcpy(&first, text, 8);
    std::memcpy(&last, text + n - 8, 8);
    return wordHoldsNewline(first) || wordHoldsNewline(last);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '\n') return true;
  }
  return false;
}

}  // namespace nTOVAL100
