// Packed version values of the platform.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

// A version packed into 32 bits: bits 31-24 major, 23-20 minor, 19-16 update, 15-14 phase,
// 13-0 build. Phases: 0 development "d", 1 alpha "a", 2 beta "b", 3 final "f".
class MOXU_API tSSVersion {
 public:
  enum tPhase : unsigned int { kDevelopment = 0, kAlpha = 1, kBeta = 2, kFinal = 3 };

  // Buffer size that every text of toString fits in.
  static constexpr unsigned int kTextSize = 16;

  constexpr tSSVersion() = default;
  constexpr explicit tSSVersion(std::uint32_t packed) : _packed(packed) {}
  // Fields out of range are cut to their width. reserved is accepted and ignored.
  tSSVersion(unsigned int major, unsigned int minor, unsigned int update, unsigned int phase, unsigned int build,
             unsigned int reserved = 0);

  constexpr std::uint32_t getPacked() const { return _packed; }
  constexpr unsigned int getMajor() const { return _packed >> 24; }
  constexpr unsigned int getMinor() const { return (_packed >> 20) & 0xF; }
  constexpr unsigned int getUpdate() const { return (_packed >> 16) & 0xF; }
  constexpr unsigned int getPhase() const { return (_packed >> 14) & 0x3; }
  constexpr unsigned int getBuild() const { return _packed & 0x3FFF; }

  // Checks a caller's range [oldest, newest] against a library's range [oldestCompatible,
  // current]. Returns 0 when they meet, else kVersionStatusTooOld (the library is older than
  // the caller accepts), kVersionStatusTooNew (newer than the caller accepts) or
  // kVersionStatusBadRange (a range whose oldest end is above its newest end).
  static long check(const tSSVersion& newest, const tSSVersion& oldest, const tSSVersion& current,
                    const tSSVersion& oldestCompatible);

  // Writes "major.minor.update" + phase letter + build ("26.3.0f213") into a buffer of at least
  // kTextSize bytes. Returns buffer.
  char* toString(char* buffer) const;

  // The same text into a buffer of size bytes, cut to fit and always terminated when size > 0.
  // Returns the text length without the cut.
  unsigned int toStringInterface(char* buffer, unsigned int size) const;

  friend constexpr bool operator==(tSSVersion a, tSSVersion b) { return a._packed == b._packed; }
  friend constexpr bool operator!=(tSSVersion a, tSSVersion b) { return a._packed != b._packed; }

 private:
  std::uint32_t _packed = 0;
};

constexpr long kVersionStatusTooOld = -50710;
constexpr long kVersionStatusTooNew = -50711;
constexpr long kVersionStatusBadRange = -50712;
