// The library's own version numbers, kept in one place: the current version and the oldest
// version a component built against another release may still rely on.
#pragma once

#include <cstdint>

#include "tovalu/version.h"

namespace nTOVAL100 {

// Current version (26.3.0f213), from the project version of the build.
constexpr unsigned int kLibraryVersionMajor = TOVALU_VERSION_MAJOR;
constexpr unsigned int kLibraryVersionMinor = TOVALU_VERSION_MINOR;
constexpr unsigned int kLibraryVersionUpdate = TOVALU_VERSION_PATCH;
constexpr unsigned int kLibraryVersionPhase = TOVALU_VERSION_PHASE;
constexpr unsigned int kLibraryVersionBuild = TOVALU_VERSION_BUILD;
// The same version as text; the module version text starts with it.
#define TOVALU_LIBRARY_VERSION_TEXT TOVALU_VERSION_TEXT

constexpr std::uint32_t kLibraryVersionPacked = (kLibraryVersionMajor << 24) | (kLibraryVersionMinor << 20) |
                                                (kLibraryVersionUpdate << 16) | (kLibraryVersionPhase << 14) |
                                                kLibraryVersionBuild;

// Oldest compatible version 1.0.0a7.
constexpr unsigned int kOldestCompatibleMajor = 1;
constexpr unsigned int kOldestCompatibleMinor = 0;
constexpr unsigned int kOldestCompatibleUpdate = 0;
constexpr unsigned int kOldestCompatiblePhase = 1;  // alpha
constexpr unsigned int kOldestCompatibleBuild = 7;

}  // namespace nTOVAL100
