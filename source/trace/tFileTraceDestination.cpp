#include "tFileTraceDestination.h"

#include <cstring>
#include <new>

#include "../config/tInquireWriter.h"
#include "../platform/moxMemory.h"

namespace nTOVAL100 {

namespace {

tFileTraceDestination* gInstance = nullptr;
bool gDeleted = false;

void copyPath(char* field, const char* path) {
  std::strncpy(field, path, tFileTraceDestination::kPathSize - 1);
  field[tFileTraceDestination::kPathSize - 1] = '\0';
}

bool holdsWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == ' ' || (*text >= 9 && *text <= 13)) return true;
  }
  return false;
}

}  // namespace

tFileTraceDestination* tFileTraceDestination::getInstance() {
  if (gInstance == nullptr && !gDeleted) {
    void* block = _memNewUsingCRT(sizeof(tFileTraceDestination), 0, nullptr);
    if (block != nullptr) gInstance = new (block) tFileTraceDestination;
  }
  return gInstance;
}

void tFileTraceDestination::deleteInstance() {
  gDeleted = true;
  if (gInstance == nullptr) return;
  gInstance->~tFileTraceDestination();
  _memDelete(gInstance);
  gInstance = nullptr;
}

tFileTraceDestination::tFileTraceDestination() {
  copyPath(_currentPath, kDefaultPath);
  copyPath(_configuredPath, kDefaultPath);
  _updateDescription();
}

tFileTraceDestination::~tFileTraceDestination() { close(); }

iTraceDestination& tFileTraceDestination::put(const char* text, unsigned int length) {
  if (_stream == nullptr) return *this;
  if (text == nullptr) length = 0;  // no text to read: only the flush
  // Runs between line feeds go out whole; each line feed becomes CR LF.
  const char* p = text;
  const char* const end = text + length;
  while (p < end) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* const stop = found != nullptr ? static_cast<const char*>(found) : end;
    std::fwrite(p, 1, static_cast<std::size_t>(stop - p), _stream);
    if (stop == end) break;
    std::fwrite("\r\n", 1, 2, _stream);
    p = stop + 1;
  }
  std::fflush(_stream);
  return *this;
}

iTraceDestination& tFileTraceDestination::put(const char* text) {
  return put(text, text != nullptr ? static_cast<unsigned int>(std::strlen(text)) : 0u);
}

void tFileTraceDestination::configure(int argc, char** const argv) {
  if (argv == nullptr) return;
  _configuredOverwrite = 0;
  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;
    if (std::strcmp(token, "overwrite") == 0) {
      _configuredOverwrite = 1;
    } else if (std::strcmp(token, "append") == 0) {
      _configuredOverwrite = 0;
    } else {
      _setConfiguredPath(token);
    }
  }
}

char* tFileTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  tInquireWriter writer(buffer, size);
  writer.append(" --destination file ");
  // A path with blanks is quoted, so the text splits back into the same path.
  const bool quote = holdsWhiteSpace(_currentPath);
  if (quote) writer.append("\"");
  writer.append(_currentPath);
  if (quote) writer.append("\"");
  writer.finish(needed);
  return writer.position();
}

unsigned long tFileTraceDestination::open() {
  close();
  _overwriteAtOpen = _configuredOverwrite;
  std::memcpy(_currentPath, _configuredPath, kPathSize);
  if (!_configuredPathTooLong) {
    if (_overwriteAtOpen != 0) std::remove(_currentPath);
    // Binary: the destination writes its own CR LF line ends, which text mode would double.
#if defined(_MSC_VER)
    if (fopen_s(&_stream, _currentPath, "a+b") != 0) _stream = nullptr;
#else
    _stream = std::fopen(_currentPath, "a+b");
#endif
    if (_stream != nullptr) return 1;
  }
  _setConfiguredPath(kDefaultPath);
  return 0;
}

void tFileTraceDestination::close() {
  if (_stream == nullptr) return;
  std::fclose(_stream);
  _stream = nullptr;
}

const char* tFileTraceDestination::getDescription() const { return _description; }

void tFileTraceDestination::_setConfiguredPath(const char* path) {
  _configuredPathTooLong = std::strlen(path) >= kPathSize;
  copyPath(_configuredPath, path);
  _updateDescription();
}

void tFileTraceDestination::_updateDescription() {
  static const char kPrefix[] = "File = ";
  std::memcpy(_description, kPrefix, sizeof kPrefix);
  std::strncat(_description, _configuredPath, sizeof _description - sizeof kPrefix);
}

}  // namespace nTOVAL100
