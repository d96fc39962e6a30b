// Endpoint names on Windows: named pipes in the system's pipe namespace.
#include "../tControlAddress.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace nTOVAL100 {

namespace {

constexpr char kPipePrefix[] = "\\\\.\\pipe\\";
constexpr char kNamePrefix[] = "tovalu-control-";

}  // namespace

// Pipes need no directory, so an empty name counts as success.
bool tControlAddress::folder(char* out, std::size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  return true;
}

bool tControlAddress::endpoint(unsigned long processId, char* out, std::size_t size) {
  const int written = std::snprintf(out, size, "%s%s%lu", kPipePrefix, kNamePrefix, processId);
  // snprintf returns the full length without the terminator, so a result equal to size was cut.
  // For process 1234 the name has 9 + 15 + 4 = 28 characters and needs size 29.
  return written > 0 && static_cast<std::size_t>(written) < size;
}

unsigned long tControlAddress::processIdOf(const char* fileName) {
  if (std::strncmp(fileName, kNamePrefix, sizeof kNamePrefix - 1) != 0) return 0;
  const char* at = fileName + sizeof kNamePrefix - 1;
  const char* start = at;
  unsigned long id = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (id > 0xFFFFFFFFul / 10) return 0;
    id = id * 10 + static_cast<unsigned long>(*at - '0');
  }
  // 0 means no endpoint name: digits must follow the prefix and end the string, so
  // "tovalu-control-12x" gives 0.
  return at == start || *at != '\0' ? 0 : id;
}

unsigned long tControlAddress::currentProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }

bool tControlAddress::processEnds(unsigned long processId, unsigned int timeoutMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
  // Windows reports an invalid parameter when no process has this id, which counts as ended. Other
  // errors, such as denied access, do not show that it is gone, so they give false.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

void tControlAddress::programName(char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that was cut returns MAX_PATH; out then stays empty instead of carrying a wrong name.
  if (length == 0 || length >= MAX_PATH) return;
  path[length] = '\0';
  const char* name = path;
  for (const char* at = path; *at != '\0'; ++at) {
    // Ends just past the last separator, so "C:\bin\app.exe" gives "app.exe".
    if (*at == '\\' || *at == '/') name = at + 1;
  }
  std::snprintf(out, size, "%s", name);
}

}  // namespace nTOVAL100
