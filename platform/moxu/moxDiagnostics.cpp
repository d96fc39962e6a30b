// Diagnostics of the platform stand-in: the debugger output, halts and event logs.
#include "../../source/platform/moxDiagnostics.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "moxEventLogFile.h"
#include "moxFork.h"
#include "moxSystem.h"
#include "moxuTesting.h"
#if !defined(_WIN32)
#  include "posix/tSyslogClient.h"
#else
class tSyslogClient;
#endif

namespace {

using moxuInternal::appendEventLogLine;
using moxuInternal::escapeEventLogField;

// Where the debugger output goes: MOXU_DEBUG_OUTPUT = stderr, the system's debugger print (syslog
// on POSIX, debugger on Windows, where it is the default), none or file:PATH; on POSIX also
// syslog:PATH (a logger listening on the Unix socket PATH). A setting that names no output, or a
// file that cannot be opened, sends the output to standard error, which says so once, with the
// reason, before anything else.
class tDebugOutput {
 public:
  tDebugOutput() {
    const char* setting = std::getenv("MOXU_DEBUG_OUTPUT");
    if (setting == nullptr || setting[0] == '\0') {
      _kind = moxuSystem::kSystemDebugOutputIsDefault ? kSystem : kStderr;
    } else if (std::strcmp(setting, "stderr") == 0) {
      _kind = kStderr;
#if !defined(_WIN32)
    } else if (std::strcmp(setting, "syslog") == 0 || std::strncmp(setting, "syslog:", 7) == 0) {
      // The logger's own protocol, one message per line, on /dev/log or the socket named.
      _syslog = new tSyslogClient(setting[6] == ':' ? setting + 7 : "/dev/log");
      _kind = kSyslog;
#endif
    } else if (std::strcmp(setting, moxuSystem::kSystemDebugOutputName) == 0) {
      _kind = kSystem;
    } else if (std::strcmp(setting, "none") == 0) {
      _kind = kNone;
    } else if (std::strncmp(setting, "file:", 5) == 0) {
      _file = std::fopen(setting + 5, "ab");  // the text as written, also on Windows
      _kind = _file != nullptr ? kFile : kStderr;
      if (_file == nullptr) {
        const int error = errno;
        _sayFallback(setting, (std::string("the file cannot be opened: ") + std::strerror(error)).c_str());
      }
    } else {
      _kind = kStderr;
      _sayFallback(setting, (std::string("no such output (stderr, ") + moxuSystem::kSystemDebugOutputName +
#if !defined(_WIN32)
                             ", syslog:PATH"
#endif
                             ", none, file:PATH)")
                                .c_str());
    }
  }

 private:
  // The one line that tells why the output is standard error and not what the setting says.
  static void _sayFallback(const char* setting, const char* reason) {
    std::fprintf(stderr, "moxu: MOXU_DEBUG_OUTPUT=%s: %s; the debugger output goes to standard error\n", setting,
                 reason);
  }

 public:
  void write(const char* text) {
    std::unique_lock<std::mutex> guard(_mutex, std::defer_lock);
    if (!_lock(guard)) return;
    if (_capturing) {
      _captured += text;
      _pieces.emplace_back(text);
      return;
    }
    _emit(text);
  }

 private:
  // Takes the lock for output, with a bounded wait: a thread killed while writing (Windows ends
  // the other threads of a process before its modules stop) leaves the lock held, and possibly
  // the runtime's own lock of the stream it was writing to, so output that comes while the
  // process ends must neither wait for it forever nor write past it. Once a wait has run out the
  // lock counts as lost, and output is dropped from then on.
  bool _lock(std::unique_lock<std::mutex>& guard) {
    if (_lockLost.load(std::memory_order_relaxed)) return false;
    if (_lockWithin(guard, std::chrono::milliseconds(200))) return true;
    _lockLost.store(true, std::memory_order_relaxed);
    return false;
  }

  // Takes the lock unless it stays taken for longer than limit: tries, yielding at first and then
  // sleeping briefly. (A plain mutex polled, as the timed mutex is unknown to ThreadSanitizer.)
  static bool _lockWithin(std::unique_lock<std::mutex>& guard, std::chrono::milliseconds limit) {
    if (guard.try_lock()) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (unsigned int attempt = 0;; ++attempt) {
      if (guard.try_lock()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (attempt < 64) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
  }

  // Hands text to the output of its kind.
  void _emit(const char* text) {
    switch (_kind) {
      case kStderr: std::fputs(text, stderr); break;
      case kFile:
        std::fputs(text, _file);
        std::fflush(_file);
        break;
      case kSyslog:  // POSIX only
#if !defined(_WIN32)
        _syslog->write(text);
#endif
        break;
      case kSystem: moxuSystem::systemDebugPrint(text); break;
      case kNone: break;
    }
  }

 public:
  // Sends what waits for its newline; at exit, so a last line without one is not lost.
  void flush() {
    std::unique_lock<std::mutex> guard(_mutex, std::defer_lock);
    if (!_lock(guard)) return;
#if !defined(_WIN32)
    if (_syslog != nullptr) _syslog->flush();
#endif
  }

  // Around a fork: no thread of the parent is inside the output when the child is made.
  void holdForFork() { _mutex.lock(); }
  void releaseAfterFork() { _mutex.unlock(); }

  void capture(bool on) {
    std::lock_guard<std::mutex> guard(_mutex);
    _capturing = on;
  }

  std::string take() {
    std::lock_guard<std::mutex> guard(_mutex);
    std::string text;
    text.swap(_captured);
    _pieces.clear();
    return text;
  }

  std::vector<std::string> takePieces() {
    std::lock_guard<std::mutex> guard(_mutex);
    std::vector<std::string> pieces;
    pieces.swap(_pieces);
    _captured.clear();
    return pieces;
  }

 private:
  enum tKind { kStderr, kSystem, kNone, kFile, kSyslog };
  tKind _kind = kStderr;
  std::FILE* _file = nullptr;
  tSyslogClient* _syslog = nullptr;  // lives as long as the output: to the end of the process
  std::mutex _mutex;
  std::atomic<bool> _lockLost{false};
  bool _capturing = false;
  std::string _captured;
  std::vector<std::string> _pieces;
};

void flushDebugOutput();

tDebugOutput& debugOutput() {
  static tDebugOutput* instance = [] {
    tDebugOutput* output = new tDebugOutput;  // usable until the very end of the process
    std::atexit(&flushDebugOutput);
    return output;
  }();
  return *instance;
}

void flushDebugOutput() { debugOutput().flush(); }

}  // namespace

void moxuFork::holdDebugOutput() { debugOutput().holdForFork(); }
void moxuFork::releaseDebugOutput() { debugOutput().releaseAfterFork(); }

namespace {

std::string formatV(const char* format, va_list args) MOX_PRINTF_FORMAT(1, 0);
std::string formatV(const char* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::atomic<unsigned long> gHalts{0};

struct tEventCapture {
  std::mutex mutex;
  std::vector<moxuTesting::tLoggedEvent> events;
  std::vector<moxuTesting::tPackageEvent> packageEvents;
};

tEventCapture& eventCapture() {
  static tEventCapture* instance = new tEventCapture;
  return *instance;
}

}  // namespace

void ssprintf(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  debugOutput().write(text.c_str());
}

void ssHalt() {
  ++gHalts;
  if (moxuSystem::debuggerAttached()) moxuSystem::breakIntoDebugger();
}

void _moxLogEvent(const char* source, const char* location, unsigned int value, const char* text, const char* format,
                  ...) {
  std::string message;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    message = formatV(format, args);
    va_end(args);
  }
  const std::string sourceText = source != nullptr ? source : "";
  const std::string locationText = location != nullptr ? location : "";
  const std::string extraText = text != nullptr ? text : "";
  moxuSystem::systemLogEvent(true, (sourceText + " " + locationText + message).c_str());
  appendEventLogLine("event\t" + escapeEventLogField(sourceText) + "\t" + escapeEventLogField(locationText) + "\t" +
                     std::to_string(value) + "\t" + escapeEventLogField(extraText) + "\t" +
                     escapeEventLogField(message));
  tEventCapture& capture = eventCapture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  capture.events.push_back({sourceText, locationText, value, extraText, message});
}

void pkgModulePackageEventLog(unsigned int event, const char* moduleName, const char* versionText,
                              const char* callbackName, tPackageEventCallback callback) {
  const std::string module = moduleName != nullptr ? moduleName : "";
  const std::string version = versionText != nullptr ? versionText : "";
  const std::string name = callbackName != nullptr ? callbackName : "";
  moxuSystem::systemLogEvent(
      false, ("package event " + std::to_string(event) + " of " + module + " " + version + " (" + name + ")").c_str());
  appendEventLogLine("package\t" + std::to_string(event) + "\t" + escapeEventLogField(module) + "\t" +
                     escapeEventLogField(version) + "\t" + escapeEventLogField(name));
  tEventCapture& capture = eventCapture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  capture.packageEvents.push_back({event, module, version, name, callback});
}

namespace moxuInternal {

std::string escapeEventLogField(const std::string& field) {
  std::string escaped;
  escaped.reserve(field.size());
  for (const char c : field) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The file is opened for each line, so that what a process logged during its exit is on disk
// when it ends.
void appendEventLogLine(const std::string& line) {
  const char* setting = std::getenv("MOXU_EVENT_LOG");
  if (setting == nullptr || std::strncmp(setting, "file:", 5) != 0 || setting[5] == '\0') return;
  // One appending write: lines of several processes sharing the file do not interleave.
  moxuSystem::appendToFile(setting + 5, line + "\n");
}

}  // namespace moxuInternal

namespace moxuTesting {

void captureDebugOutput(bool on) { debugOutput().capture(on); }
std::string takeDebugOutput() { return debugOutput().take(); }
std::vector<std::string> takeDebugOutputPieces() { return debugOutput().takePieces(); }
unsigned long haltCount() { return gHalts.load(); }

std::vector<tLoggedEvent> takeLoggedEvents() {
  tEventCapture& capture = eventCapture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  std::vector<tLoggedEvent> events;
  events.swap(capture.events);
  return events;
}

std::vector<tPackageEvent> takePackageEvents() {
  tEventCapture& capture = eventCapture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  std::vector<tPackageEvent> events;
  events.swap(capture.packageEvents);
  return events;
}

}  // namespace moxuTesting
