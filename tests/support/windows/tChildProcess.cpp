// Child processes on Windows: CreateProcess with an environment block of its own, standard output
// and standard error through one pipe.
#include "../tChildProcess.h"

#include <windows.h>

#include <cctype>
#include <cstring>

namespace tovaluTest {

namespace {

// One argument quoted so that the C runtime of the child splits it back unchanged.
void appendQuoted(std::string& commandLine, const std::string& argument) {
  if (!commandLine.empty()) commandLine += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    commandLine += argument;
    return;
  }
  commandLine += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double before a quote (which is escaped itself) and stay as they are elsewhere.
    commandLine.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    commandLine += c;
  }
  commandLine.append(2 * backslashes, '\\');
  commandLine += '"';
}

// Environment names compare without regard to case on Windows.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string nameOf(const std::string& entry) {
  // Entries of the per-drive folders begin with '=' ("=C:=C:\\"); the name ends at the next one.
  return entry.substr(0, entry.find('=', 1));
}

// The inherited environment with the changes applied, as a block of NUL-terminated entries.
std::string environmentBlock(const std::vector<std::string>& changes) {
  std::string block;
  if (char* inherited = GetEnvironmentStringsA()) {
    for (const char* entry = inherited; *entry != '\0'; entry += std::strlen(entry) + 1) {
      const std::string text(entry);
      bool replaced = false;
      for (const std::string& change : changes) {
        if (sameName(nameOf(text), change.substr(0, change.find('=')))) replaced = true;
      }
      if (!replaced) block.append(text).push_back('\0');
    }
    FreeEnvironmentStringsA(inherited);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) block.append(change).push_back('\0');
  }
  block.push_back('\0');
  return block;
}

}  // namespace

tChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
  tChildResult result;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  std::string commandLine;
  appendQuoted(commandLine, program);
  for (const std::string& argument : arguments) appendQuoted(commandLine, argument);
  std::string block = environmentBlock(environment);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, &block[0], nullptr,
                                      &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return result;
  }
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, chunk, sizeof chunk, &n, nullptr) && n > 0) result.output.append(chunk, n);
  CloseHandle(readEnd);
  // Text written through the C runtime's text mode ends its lines with CR LF; the tests compare
  // lines as the program wrote them.
  std::string lines;
  for (std::size_t i = 0; i < result.output.size(); ++i) {
    if (result.output[i] != '\r' || i + 1 == result.output.size() || result.output[i + 1] != '\n') {
      lines += result.output[i];
    }
  }
  result.output.swap(lines);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.started = true;
  result.exited = true;
  result.processId = process.dwProcessId;
  result.exitCode = static_cast<int>(exitCode);
  return result;
}

std::string findOnPath(const std::string& name) {
  char path[MAX_PATH];
  const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", sizeof path, path, nullptr);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

std::string currentProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace tovaluTest
