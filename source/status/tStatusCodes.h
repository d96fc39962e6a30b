// Status codes the library reports, and the rule that decides which code wins when two meet.
#pragma once

#include <cstdint>

namespace nTOVAL100 {

constexpr long kStatusSuccess = 0;
constexpr long kStatusMemoryNotAvailable = -50352;
// No free instance handle, or a description without its implementation object.
constexpr long kStatusNoImplementation = -50150;
constexpr long kStatusHandleNotRegistered = -50020;
constexpr long kStatusIndexOutOfRange = -88600;
// An object does not offer the class or interface asked for.
constexpr long kStatusInterfaceNotOffered = -89000;
// An abstract class was asked for an instance.
constexpr long kStatusAbstractClass = -88306;
// Stream reading: an object could not be made and was skipped / reading stopped at a limit.
constexpr long kStatusObjectSkipped = -88302;
constexpr long kStatusStreamLimit = 88800;
// The control endpoint: its folder is not the process user's own / the system refused a step.
constexpr long kStatusControlFolderRefused = -50610;
constexpr long kStatusControlSystemRefused = -50611;

// Status codes are 32-bit values carried in a long; this gives the 32-bit value of a word.
inline long statusCode32(long code) { return static_cast<long>(static_cast<std::int32_t>(code)); }

// The acceptance rule: the first error wins, an error replaces a warning, the first warning wins
// over later warnings, and 0 never replaces anything.
inline bool statusAccepts(long current, long incoming) {
  current = statusCode32(current);
  incoming = statusCode32(incoming);
  if (incoming == 0 || current < 0) return false;
  return current == 0 || incoming < 0;
}

// Folds a bare code into a bare status word by the acceptance rule; returns whether it was taken.
inline bool foldStatus(long& current, long incoming) {
  if (!statusAccepts(current, incoming)) return false;
  current = statusCode32(incoming);
  return true;
}

}  // namespace nTOVAL100
