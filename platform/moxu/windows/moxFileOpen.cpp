// Opening files for appending on Windows.
#include "../../../source/platform/moxFile.h"

// Opens a file for binary appending through the C runtime, giving null on failure.
std::FILE* _moxOpenAppendFile(const char* path) {
  if (path == nullptr) return nullptr;
  std::FILE* stream = nullptr;
#if defined(_MSC_VER)
  if (fopen_s(&stream, path, "ab") != 0) stream = nullptr;
#else
  stream = std::fopen(path, "ab");
#endif
  return stream;
}
