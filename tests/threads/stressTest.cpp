// The process-wide trace and assertion configuration under load: eight threads write lines and
// evaluate checks while one thread configures the trace, one the assertion categories, and one
// works with kernel handles. Every line that arrives is whole, none is lost and none that the
// filters reject arrives; the sanitizer runs report nothing.
#define TVL_COMPONENT_NAME "stress"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assert/tAssertConfiguration.h"
#include "assert/tovaluContracts.h"
#include "config/configurationApi.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;

namespace {

constexpr int kWriters = 8;
constexpr auto kLockedPhase = std::chrono::milliseconds(1600);
constexpr auto kUnlockedPhase = std::chrono::milliseconds(900);
constexpr long kBufferSize = 16 * 1024 * 1024;
// Lines per writer and phase, spread over the phase, so that the collected text stays small.
constexpr long kLinesPerPhase = 5000;
const char kViolation[] = "ASSERTION FAILED (stressQuiet): stress violation";

// Option texts the trace's configuring thread cycles through: each lets the writers' "stress"
// lines (verbosity 200) pass and rejects their "drop" lines (verbosity 5).
const char* const kTraceTexts[] = {
    "--filter verbosity>=100 --threadid on",
    "--filter \"compname==stress || compname==other && verbosity>=7\" --prefixwidth 40",
    "--verbosity >=50 --compname ==stress --threadid off --timestamp on",
    "--filter \"|| compname==stress\" --filter \"&& verbosity>=6\" --timestamp off --timedelta on",
    "--filter \"v>=100 && comp!=drop\" --prefixwidth 60 --timedelta off --indent off",
    "--indent on --filename off --verbosity off --filename on",
};

// Two buffer destinations taking turns. The one that is not current is emptied into the
// collected text, so neither fills up.
class tBufferPair {
 public:
  tBufferPair() : _buffers{std::string(kBufferSize, '\0'), std::string(kBufferSize, '\0')} {
    for (int i = 0; i < 2; ++i) {
      _destinations[i].reset(new nTOVAL100::tCTFTraceDestination(&_buffers[i][0], _indexes[i], kBufferSize, nullptr));
    }
  }
  nTOVAL100::iTraceDestination& current() { return *_destinations[_current]; }
  // Switches to the other buffer, then takes the text of the one left behind.
  void swap(tTrace& trace) {
    const int old = _current;
    _current = 1 - _current;
    trace.setDestination(*_destinations[_current]);
    drain(old);
  }
  void drain(int which) {
    _collected.append(_buffers[which].data(), static_cast<std::size_t>(_indexes[which]));
    _indexes[which] = 0;
    _buffers[which][0] = '\0';
  }
  void drainCurrent() { drain(_current); }
  const std::string& collected() const { return _collected; }

 private:
  std::string _buffers[2];
  long _indexes[2] = {0, 0};
  std::unique_ptr<nTOVAL100::tCTFTraceDestination> _destinations[2];
  int _current = 0;
  std::string _collected;
};

struct tWriterState {
  long written = 0;
  long checkFailures = 0;
};

// One writer: lines of its own with a sequence number, a rejected line, and contract checks.
void writeLines(int t, const std::atomic<bool>& stop, std::mutex* serialise, std::chrono::milliseconds phase,
                tWriterState& state) {
  tTrace& trace = tTrace::getInstance();
  tAssertConfiguration& assertions = tAssertConfiguration::getInstance();
  const std::string body(40 + 30 * t, static_cast<char>('a' + t));
  const auto start = std::chrono::steady_clock::now();
  const long first = state.written;
  while (!stop.load(std::memory_order_relaxed)) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (state.written - first > kLinesPerPhase * elapsed.count() / std::chrono::nanoseconds(phase).count()) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      continue;
    }
    const std::string tag = "T" + std::to_string(t) + " L" + std::to_string(state.written) + " ";
    {
      std::unique_lock<std::mutex> lines;
      if (serialise != nullptr) lines = std::unique_lock<std::mutex>(*serialise);
      trace.putPrefix("stress", tSSVersion(), 10, "stress.cpp", 200, tTrace::kTraceLine)
          .put(tag.c_str())
          .put(body.c_str())
          .put(" end")
          .endl();
      trace.putPrefix("drop", tSSVersion(), 11, "stress.cpp", 5, tTrace::kTraceLine).put("dropped").endl();
      // "stressQuiet" does not break; its checks are switched on and off by another thread.
      TVL_CHECK("stressQuiet", state.written < 0, "stress violation");
    }
    ++state.written;
    if (!assertions.checksAreEnabled("default") || assertions.breakOnViolationIsEnabled("warning") ||
        !assertions.preconditionsAreEnabled("stressQuiet")) {
      ++state.checkFailures;
    }
  }
}

// Checks every line of the collected text; returns a description of the first fault, or "".
std::string checkLines(const std::string& text, const tWriterState (&writers)[kWriters]) {
  long next[kWriters] = {};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("Switching trace destination to CTF log file") == 0) continue;
    const std::size_t close = line.find("] ");
    if (close == std::string::npos) return "no prefix: " + line;
    const std::string rest = line.substr(close + 2);
    if (rest == kViolation) continue;
    if (rest.size() < 4 || rest[0] != 'T') return "not a writer line: " + line;
    const int t = rest[1] - '0';
    if (t < 0 || t >= kWriters) return "unknown writer: " + line;
    const std::string expected = "T" + std::to_string(t) + " L" + std::to_string(next[t]) + " " +
                                 std::string(40 + 30 * t, static_cast<char>('a' + t)) + " end";
    if (rest != expected) return "cut or out of order: " + line;
    ++next[t];
  }
  for (int t = 0; t < kWriters; ++t) {
    if (next[t] != writers[t].written) return "lines of writer " + std::to_string(t) + " lost";
  }
  return "";
}

TEST(Stress, LinesChecksAndHandlesWhileBothSingletonsAreConfigured) {
  tTrace& trace = tTrace::getInstance();
  tAssertConfiguration& assertions = tAssertConfiguration::getInstance();
  assertions.configure("--category stressQuiet --break off --category stressFlip");
  trace.pushConfiguration();
  tBufferPair buffers;
  trace.setDestination(buffers.current());
  buffers.drainCurrent();
  trace.configure("--mutex on");

  tWriterState writers[kWriters];
  std::atomic<long> handleFailures{0};
  std::mutex serialise;

  for (int phase = 0; phase < 2; ++phase) {
    const bool locked = phase == 0;
    if (!locked) trace.configure("--mutex off");
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t) {
      // Without the trace's lock the writers take turns by a lock of their own: the trace does
      // not serialise lines then, but configuration still runs beside them.
      threads.emplace_back(writeLines, t, std::cref(stop), locked ? nullptr : &serialise,
                           locked ? kLockedPhase : kUnlockedPhase, std::ref(writers[t]));
    }
    // Categories: created, switched directly and through a handle.
    threads.emplace_back([&] {
      const unsigned long handle = nTOVAL100::acquireInstance("user/assert");
      unsigned int n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        const std::string name = "stress" + std::to_string(n % 300) + (n % 2 ? "A" : "z");
        nTOVAL100::configure(handle, ("--category " + name + " --checks off --category stressFlip --break off").c_str());
        if (n % 2) assertions.disableChecks("stressQuiet");
        else assertions.enableChecks("stressQuiet");
        assertions.pushConfiguration();
        assertions.configure("--category default --exceptions off");
        assertions.popConfiguration();
        ++n;
      }
      assertions.disableChecks("stressQuiet");
      nTOVAL100::releaseInstance(handle);
    });
    // Kernel handles: acquired, configured, asked and released; user handles asked.
    threads.emplace_back([&] {
      unsigned int n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        const unsigned long kernel = nTOVAL100::acquireInstance(n % 2 ? "kernel/trace" : "kernel/assert");
        const unsigned long user = nTOVAL100::acquireInstance(n % 2 ? "user/trace" : "user/assert");
        if (kernel == 0 || user == 0) ++handleFailures;
        nTOVAL100::pushConfiguration(kernel);
        nTOVAL100::configure(kernel, n % 2 ? "--prefixwidth 33" : "--category stressKernel --break off");
        char text[8192];
        unsigned int needed = 0;
        nTOVAL100::inquire(kernel, text, sizeof text, &needed);
        if (needed < 2) ++handleFailures;
        nTOVAL100::popConfiguration(kernel);
        needed = 0;
        nTOVAL100::inquire(user, text, sizeof text, &needed);
        if (needed < 2) ++handleFailures;
        nTOVAL100::releaseInstance(kernel);
        nTOVAL100::releaseInstance(user);
        ++n;
      }
    });

    // This thread configures the trace: texts, saved configurations, destination switches.
    const unsigned long traceHandle = nTOVAL100::acquireInstance("user/trace");
    const auto end = std::chrono::steady_clock::now() + (locked ? kLockedPhase : kUnlockedPhase);
    for (unsigned int n = 0; std::chrono::steady_clock::now() < end; ++n) {
      const char* text = kTraceTexts[n % (sizeof kTraceTexts / sizeof kTraceTexts[0])];
      if (n % 2) trace.configure(text);
      else nTOVAL100::configure(traceHandle, text);
      nTOVAL100::pushConfiguration(traceHandle);
      trace.configure("--filter \"verbosity>=150 || compname==x\" --prefixwidth 20");
      trace.popConfiguration();
      // Destination switches write a line of their own, which only the trace's lock keeps whole.
      if (locked && n % 4 == 0) buffers.swap(trace);
    }
    nTOVAL100::releaseInstance(traceHandle);
    stop = true;
    for (std::thread& thread : threads) thread.join();
  }
  buffers.drainCurrent();
  trace.popConfiguration();

  long checkFailures = 0;
  for (const tWriterState& writer : writers) {
    EXPECT_GT(writer.written, 0);
    checkFailures += writer.checkFailures;
  }
  EXPECT_EQ(checkFailures, 0);
  EXPECT_EQ(handleFailures.load(), 0);
  EXPECT_EQ(checkLines(buffers.collected(), writers), "");
  EXPECT_EQ(buffers.collected().find("dropped"), std::string::npos);
}

}  // namespace
