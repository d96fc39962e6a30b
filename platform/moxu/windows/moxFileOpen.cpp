// Opening files for appending on Windows.
#include "../../../source/platform/moxFile.h"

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
