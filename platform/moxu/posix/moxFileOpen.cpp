// Opening files for appending on POSIX systems, and writing to them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../../source/platform/moxFile.h"
#include "../moxWholeWrite.h"

std::FILE* _moxOpenAppendFile(const char* path) {
  if (path == nullptr) return nullptr;
  // One open for every kind of file, so that what the path names cannot change in between. Not
  // blocking: a FIFO without a reader fails the open (ENXIO) instead of waiting for one. A
  // terminal never becomes the process's controlling terminal (a daemon tracing to one).
  const int descriptor = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  const bool pipe = ::fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode);
  // Anything but a pipe is written the usual way (a terminal, say, may block briefly).
  if (!pipe) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = ::fdopen(descriptor, "ab");
  if (stream == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  // Unbuffered: each fwrite is one write of the whole text, so a writer's text is never split
  // between a buffer and the file around another writer's; a pipe takes it at once or refuses it.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

bool _moxWriteFile(std::FILE* stream, const char* data, std::size_t length) {
  const int descriptor = stream != nullptr ? ::fileno(stream) : -1;
  if (descriptor < 0) return false;
  return moxWriteWhole(data, length,
                       [descriptor](const char* piece, std::size_t size) { return ::write(descriptor, piece, size); });
}
