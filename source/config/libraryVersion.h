// The library's own version numbers, kept in one place: the current version and the oldest
// version a component built against another release may still rely on.
#pragma once

#include <cstdint>

namespace nTOVAL100 {

// Current version 26.3.0f213.
constexpr unsigned int kLibraryVersionMajor = 26;
constexpr unsigned int kLibraryVersionMinor = 3;
constexpr unsigned int kLibraryVersionUpdate = 0;
constexpr unsigned int kLibraryVersionPhase = 3;  // final
constexpr unsigned int kLibraryVersionBuild = 213;
// The same version as text; the module version text starts with it.
#define TOVALU_LIBRARY_VERSION_TEXT "26.3.0f213"

constexpr std::uint32_t kLibraryVersionPacked = (kLibraryVersionMajor << 24) | (kLibraryVersionMinor << 20) |
                                                (kLibraryVersionUpdate << 16) | (kLibraryVersionPhase << 14) |
                                                kLibraryVersionBuild;
static_assert(kLibraryVersionPacked == 0x1A30C0D5u, "the packed current version");

// Oldest compatible version 1.0.0a7.
constexpr unsigned int kOldestCompatibleMajor = 1;
constexpr unsigned int kOldestCompatibleMinor = 0;
constexpr unsigned int kOldestCompatibleUpdate = 0;
constexpr unsigned int kOldestCompatiblePhase = 1;  // alpha
constexpr unsigned int kOldestCompatibleBuild = 7;

}  // namespace nTOVAL100
