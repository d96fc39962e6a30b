// On Windows the default debugger output is the system's debugger print: what OutputDebugStringA
// sends is seen by a debug monitor (the DBWIN buffer protocol that debuggers and DebugView use).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tChildProcess.h"

namespace {

// Collects the texts that processes send to the debugger print while it lives.
class tDebugMonitor {
 public:
  tDebugMonitor() {
    _bufferReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
    _dataReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
    _mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, "DBWIN_BUFFER");
    if (_mapping != nullptr)
      _view = static_cast<const char*>(MapViewOfFile(_mapping, FILE_MAP_READ, 0, 0, kBufferSize));
    if (isOpen()) _reader = std::thread([this] { read(); });
  }
  ~tDebugMonitor() {
    _stop = true;
    if (_reader.joinable()) _reader.join();
    if (_view != nullptr) UnmapViewOfFile(_view);
    for (HANDLE handle : {_mapping, _dataReady, _bufferReady})
      if (handle != nullptr) CloseHandle(handle);
  }
  tDebugMonitor(const tDebugMonitor&) = delete;
  tDebugMonitor& operator=(const tDebugMonitor&) = delete;

  bool isOpen() const { return _bufferReady != nullptr && _dataReady != nullptr && _view != nullptr; }

  // Whether the process sends piece within the time given. A sender does not wait for the
  // monitor to read its text, so it may arrive after the sender has ended.
  bool waitFor(DWORD sender, const std::string& piece, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(_guard);
    return _arrived.wait_for(guard, limit, [&] { return _received[sender].find(piece) != std::string::npos; });
  }

 private:
  static constexpr DWORD kBufferSize = 4096;

  void read() {
    while (!_stop) {
      SetEvent(_bufferReady);
      while (!_stop && WaitForSingleObject(_dataReady, 50) != WAIT_OBJECT_0) {
      }
      if (_stop) break;
      // The sender's process id, then the NUL-terminated text.
      DWORD sender = 0;
      std::memcpy(&sender, _view, sizeof sender);
      const char* text = _view + sizeof(DWORD);
      {
        std::lock_guard<std::mutex> guard(_guard);
        _received[sender].append(text, strnlen(text, kBufferSize - sizeof(DWORD)));
      }
      _arrived.notify_all();
    }
  }

  HANDLE _bufferReady = nullptr;
  HANDLE _dataReady = nullptr;
  HANDLE _mapping = nullptr;
  const char* _view = nullptr;
  std::atomic<bool> _stop{false};
  std::mutex _guard;
  std::condition_variable _arrived;
  std::map<DWORD, std::string> _received;  // by sending process
  std::thread _reader;
};

TEST(DebugOutput, ByDefaultAndAsDebuggerItIsTheSystemDebuggerPrint) {
  tDebugMonitor monitor;
  ASSERT_TRUE(monitor.isOpen());
  const struct {
    const char* setting;
    bool printed;
  } cases[] = {{"MOXU_DEBUG_OUTPUT", true},
               {"MOXU_DEBUG_OUTPUT=debugger", true},
               {"MOXU_DEBUG_OUTPUT=stderr", false},
               {"MOXU_DEBUG_OUTPUT=none", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const tovaluTest::tChildResult result = tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {}, {c.setting});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    // Every process's debugger print reaches the monitor: only the probe's own text counts.
    const auto limit = std::chrono::milliseconds(c.printed ? 5000 : 500);
    EXPECT_EQ(monitor.waitFor(static_cast<DWORD>(result.processId), "probe 7\n", limit), c.printed);
  }
}

}  // namespace
