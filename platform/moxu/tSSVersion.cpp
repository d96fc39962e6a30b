// Packed version values of the platform stand-in.
#include "../../source/platform/tSSVersion.h"

#include <cstdio>
#include <cstring>

// Packs a version into 32 bits with the major number on top, so that check can order versions by
// comparing plain integers. Version 1.2.3, phase 3, build 5 becomes 0x0123C005, which
// toStringInterface prints as "1.2.3f5". Fields are masked to their width, so a minor of 16
// becomes 0.
tSSVersion::tSSVersion(unsigned int major, unsigned int minor, unsigned int update, unsigned int phase,
                       unsigned int build, unsigned int)
    : _packed(((major & 0xFFu) << 24) | ((minor & 0xFu) << 20) | ((update & 0xFu) << 16) | ((phase & 0x3u) << 14) |
              (build & 0x3FFFu)) {}

long tSSVersion::check(const tSSVersion& newest, const tSSVersion& oldest, const tSSVersion& current,
                       const tSSVersion& oldestCompatible) {
  // Past this line both ranges are in order; 0 then means that oldest to newest overlaps
  // oldestCompatible to current.
  if (oldest._packed > newest._packed || oldestCompatible._packed > current._packed) return kVersionStatusBadRange;
  if (current._packed < oldest._packed) return kVersionStatusTooOld;
  if (oldestCompatible._packed > newest._packed) return kVersionStatusTooNew;
  return 0;
}

unsigned int tSSVersion::toStringInterface(char* buffer, unsigned int size) const {
  static const char kPhaseLetters[4] = {'d', 'a', 'b', 'f'};
  char text[kTextSize];
  // The longest text is "255.15.15f16383" (15 characters).
  const int length = std::snprintf(text, sizeof text, "%u.%u.%u%c%u", getMajor(), getMinor(), getUpdate(),
                                   kPhaseLetters[getPhase()], getBuild());
  if (buffer != nullptr && size > 0) {
    // Leaves room for the terminator: size 5 turns "1.2.3f5" into "1.2.".
    const unsigned int n = static_cast<unsigned int>(length) < size - 1 ? static_cast<unsigned int>(length) : size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
  }
  // The full length, even when the copy was cut short.
  return static_cast<unsigned int>(length);
}

char* tSSVersion::toString(char* buffer) const {
  toStringInterface(buffer, kTextSize);
  return buffer;
}
