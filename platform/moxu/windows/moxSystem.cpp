// The operating system under the platform stand-in: Windows.
#include "../moxSystem.h"

#include <windows.h>

#include <malloc.h>

#include "../../../source/platform/iLib.h"

namespace moxuSystem {

void* alignedAllocate(std::size_t size, std::size_t alignment) { return _aligned_malloc(size, alignment); }

void alignedFree(void* block) { _aligned_free(block); }

std::uint32_t processId() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

void atFork(void (*)(), void (*)(), void (*)()) {}

const char* const kSystemDebugOutputName = "debugger";
const bool kSystemDebugOutputIsDefault = true;

void systemDebugPrint(const char* text) { OutputDebugStringA(text); }

bool debuggerAttached() { return IsDebuggerPresent() != FALSE; }

void breakIntoDebugger() { DebugBreak(); }

void systemLogEvent(bool error, const char* text) {
  // The source is registered once and kept for the life of the process.
  static const HANDLE source = RegisterEventSourceA(nullptr, "moxu");
  if (source == nullptr) return;
  const char* strings[1] = {text};
  ReportEventA(source, error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
}

void appendToFile(const char* path, const std::string& text) {
  // Append access alone makes every write land at the end, also with other writers.
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

const char* const kFolderSeparators = "/\\";

std::string moduleFileName(const std::string& name) { return name + ".dll"; }

std::string selfFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&libLoad), &self))
    return std::string();
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(self, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(kFolderSeparators);
  return separator == std::string::npos ? std::string(".\\") : path.substr(0, separator + 1);
}

void* openModule(const std::string& path) {
  // A missing module or dependency is a failed load, never a dialog box.
  DWORD previousMode = 0;
  const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode) != FALSE;
  // The module's own dependencies are looked up in its folder first.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (modeSet) SetThreadErrorMode(previousMode, nullptr);
  return reinterpret_cast<void*>(module);
}

void* moduleSymbol(void* module, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), symbol));
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace moxuSystem
