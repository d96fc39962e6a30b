// Endpoint names on POSIX systems.
#include "../tControlAddress.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nTOVAL100 {

namespace {

// processIdOf accepts nothing but this ending after the digits, so a socket still under its
// staging name, such as 12.sock.new, yields 0.
constexpr char kSuffix[] = ".sock";

// snprintf returns the length the whole text needs, so a result equal to size already means a cut
// path, which would name some other place.
bool fits(int written, std::size_t size) { return written > 0 && static_cast<std::size_t>(written) < size; }

}  // namespace

bool tControlAddress::folder(char* out, std::size_t size) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return fits(std::snprintf(out, size, "%s/tovalu", runtime), size);
  const char* temporary = std::getenv("TMPDIR");
  if (temporary == nullptr || temporary[0] != '/') temporary = "/tmp";
  // The temporary folder is shared between users, so the name carries the effective user id.
  return fits(std::snprintf(out, size, "%s/tovalu-%lu", temporary, static_cast<unsigned long>(::geteuid())), size);
}

bool tControlAddress::endpoint(unsigned long processId, char* out, std::size_t size) {
  char base[kMaxPath];
  if (!folder(base, sizeof base)) return false;
  return fits(std::snprintf(out, size, "%s/%lu%s", base, processId, kSuffix), size);
}

unsigned long tControlAddress::processIdOf(const char* fileName) {
  unsigned long id = 0;
  const char* at = fileName;
  for (; *at >= '0' && *at <= '9'; ++at) {
    // Tested before multiplying: once id exceeds 429496729, one more digit is refused, which keeps
    // long digit runs from wrapping around.
    if (id > 0xFFFFFFFFul / 10) return 0;
    id = id * 10 + static_cast<unsigned long>(*at - '0');
  }
  if (at == fileName || std::strcmp(at, kSuffix) != 0) return 0;
  return id;
}

unsigned long tControlAddress::currentProcessId() { return static_cast<unsigned long>(::getpid()); }

bool tControlAddress::processEnds(unsigned long processId, unsigned int timeoutMs) {
  for (unsigned int waited = 0;; waited += 10) {
    // Signal 0 delivers nothing. EPERM means the process exists under another user, so only ESRCH
    // counts as ended.
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH) return true;
    // Tested after the probe, so a timeout of 0 still probes once.
    if (waited >= timeoutMs) return false;
    timespec pause = {0, 10000000};
    nanosleep(&pause, nullptr);
  }
}

void tControlAddress::programName(char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  // readlink writes no terminator; the byte held back above leaves room for it.
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  std::snprintf(out, size, "%s", slash != nullptr ? slash + 1 : path);
}

}  // namespace nTOVAL100
