// Basic types and status codes of the object broker.
#pragma once

#include <cstdint>

namespace nLUMO100 {

// Fixed-width value types of the object streams.
typedef std::uint8_t u8;
typedef std::int32_t i32;
typedef std::uint32_t u32;
typedef std::int64_t i64;
typedef std::uint64_t u64;
typedef double f64;

// A class ID is the address of a class's static ___classID.
typedef const void* tClassID;

class tObject;

// Factory and deleter of a registered class.
typedef tObject* (*tObjectFactory)(long& status);
typedef void (*tObjectDeleter)(tObject* object, long& status);

// No class is registered under the name (or a class without a registration was used); also the
// reader's result for an object it could not make and skipped.
constexpr long kLumoStatusClassNotFound = -88302;
// Reading stopped: the data ended early or nesting went too deep (a warning).
constexpr long kLumoStatusStreamLimit = 88800;
// Memory was not available.
constexpr long kLumoStatusMemoryNotAvailable = -50352;

// Folds code into status: the first error wins, an error replaces a warning, the first warning
// wins over later warnings, 0 never replaces anything.
inline void lumoFoldStatus(long& status, long code) {
  const std::int32_t current = static_cast<std::int32_t>(status);
  const std::int32_t incoming = static_cast<std::int32_t>(code);
  if (incoming == 0 || current < 0) return;
  if (current == 0 || incoming < 0) status = incoming;
}

}  // namespace nLUMO100
