// Copying the short pieces that trace text is made of.
#pragma once

#include <cstddef>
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

}  // namespace nTOVAL100
