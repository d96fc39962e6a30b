// Opening files for appending on Windows, and writing to them.
#include <io.h>

#include <climits>

#include "../../../source/platform/moxFile.h"
#include "../moxWholeWrite.h"

std::FILE* _moxOpenAppendFile(const char* path) {
  if (path == nullptr) return nullptr;
  std::FILE* stream = nullptr;
#if defined(_MSC_VER)
  if (fopen_s(&stream, path, "ab") != 0) stream = nullptr;
#else
  stream = std::fopen(path, "ab");
#endif
  // Unbuffered: each fwrite is one write of the whole text, never split around another writer's.
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

bool _moxWriteFile(std::FILE* stream, const char* data, std::size_t length) {
  const int descriptor = stream != nullptr ? _fileno(stream) : -1;
  if (descriptor < 0) return false;
  // The descriptor is binary (opened "ab"): the runtime writes the bytes as they are.
  return moxWriteWhole(data, length, [descriptor](const char* piece, std::size_t size) {
    return _write(descriptor, piece,
                  size < static_cast<std::size_t>(INT_MAX) ? static_cast<unsigned int>(size) : INT_MAX);
  });
}
