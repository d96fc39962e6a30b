// Writing all of a text with a system write that may take only part of it.
#pragma once

#include <errno.h>

#include <cstddef>

// Calls writeOnce(data, length) until all length bytes are written: again after a signal
// interrupted it (EINTR) and for the rest after a partial write. writeOnce returns the bytes it
// wrote or a negative number with errno set. Returns false when a write failed (errno says why)
// or wrote nothing.
template <typename tWriteOnce>
bool moxWriteWhole(const char* data, std::size_t length, tWriteOnce writeOnce) {
  while (length > 0) {
    const long written = static_cast<long>(writeOnce(data, length));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}
