// The process-wide trace and assertion configuration under load: eight threads write lines and
// evaluate checks while one thread configures the trace, one the assertion categories, and one
// works with kernel handles; without the trace's lock, a reader is also held inside the filter
// walk and inside a category lookup for longer than any delay. Every line that arrives is whole, none is lost and none that the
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
#include "tStalledPage.h"
#include "trace/tTrace.h"
#include "writerLines.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;

namespace {

constexpr int kWriters = 8;
// Work is counted, not timed: a loaded machine that starves a thread only makes a phase longer.
// The configuring thread runs at least this many steps a phase, and on until the writers and
// the paused reader are done.
constexpr unsigned int kConfigurationsPerPhase = 300;
constexpr long kBufferSize = 16 * 1024 * 1024;
// Lines per writer and phase, so that the collected text stays small.
constexpr long kLinesPerPhase = 5000;
// Longer than a reader is ever expected to take: a reclamation that trusts age alone frees what
// the paused reader holds within this time.
constexpr auto kLongPause = std::chrono::milliseconds(1200);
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
void writeLines(int t, const std::atomic<bool>& stop, std::mutex* serialise, tWriterState& state,
                std::atomic<int>& writersDone) {
  tTrace& trace = tTrace::getInstance();
  tAssertConfiguration& assertions = tAssertConfiguration::getInstance();
  const std::string body = writerLines::bodyOf(t);
  const long last = state.written + kLinesPerPhase;
  while (state.written < last) {
    {
      std::unique_lock<std::mutex> lines;
      if (serialise != nullptr) lines = std::unique_lock<std::mutex>(*serialise);
      writerLines::write(trace, t, state.written, body);
      // "stressQuiet" does not break; its checks are switched on and off by another thread.
      TVL_CHECK("stressQuiet", state.written < 0, "stress violation");
    }
    ++state.written;
    if (!assertions.checksAreEnabled("default") || assertions.breakOnViolationIsEnabled("warning") ||
        !assertions.preconditionsAreEnabled("stressQuiet")) {
      ++state.checkFailures;
    }
  }
  writersDone.fetch_add(1);
  // Lines of this writer stop here, so that the collected text has a known length; checks go on
  // beside the configuration until the phase ends.
  while (!stop.load(std::memory_order_relaxed)) {
    if (!assertions.checksAreEnabled("default")) ++state.checkFailures;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A line held inside the filter walk, then a check held inside the category lookup, each for
// longer than any delay, while the other threads configure and check. Lines of component
// "drop" at verbosity 5 are rejected by every filter of the run, so the held line writes nothing.
void pauseReaders(std::mutex& serialise, std::atomic<long>& failures) {
  tTrace& trace = tTrace::getInstance();
  tAssertConfiguration& assertions = tAssertConfiguration::getInstance();
  {
    tovaluTest::tStalledPage page("drop");
    std::atomic<bool> resumed{false};
    std::thread reader([&] {
      // Only a filter that names the component reads the name; the lines go on until one does.
      // The line takes the writers' turn like theirs, so the writers wait while it is held; the
      // configuring threads do not.
      for (long n = 0; n < 1000000 && !resumed.load(); ++n) {
        const std::lock_guard<std::mutex> turn(serialise);
        trace.putPrefix(page.text(), tSSVersion(), 12, "stress.cpp", 5, tTrace::kTraceLine).put("paused").endl();
      }
    });
    if (!page.waitUntilStalled()) failures.fetch_add(1);
    std::this_thread::sleep_for(kLongPause);
    resumed = true;
    page.resume();
    reader.join();
  }
  {
    tovaluTest::tStalledPage page("stressQuiet");
    std::thread reader([&] {
      if (!assertions.preconditionsAreEnabled(page.text())) failures.fetch_add(1);
    });
    if (!page.waitUntilStalled()) failures.fetch_add(1);
    std::this_thread::sleep_for(kLongPause);
    page.resume();
    reader.join();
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
    if (rest != writerLines::textOf(t, next[t])) return "cut or out of order: " + line;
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
  std::atomic<long> pauseFailures{0};
  std::mutex serialise;

  for (int phase = 0; phase < 2; ++phase) {
    const bool locked = phase == 0;
    if (!locked) trace.configure("--mutex off");
    std::atomic<bool> stop{false};
    std::atomic<int> writersDone{0};
    std::atomic<bool> pauseDone{locked};
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t) {
      // Without the trace's lock the writers take turns by a lock of their own: the trace does
      // not serialise lines then, but configuration still runs beside them.
      threads.emplace_back(writeLines, t, std::cref(stop), locked ? nullptr : &serialise, std::ref(writers[t]),
                           std::ref(writersDone));
    }
    // Without the lock a held line keeps no other thread waiting: readers are paused then.
    if (!locked) {
      threads.emplace_back([&] {
        pauseReaders(serialise, pauseFailures);
        pauseDone = true;
      });
    }
    // Categories: created, switched directly and through a handle.
    threads.emplace_back([&] {
      const unsigned long handle = nTOVAL100::acquireInstance("user/assert");
      unsigned int n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        const std::string name = "stress" + std::to_string(n % 300) + (n % 2 ? "A" : "z");
        nTOVAL100::configure(handle,
                             ("--category " + name + " --checks off --category stressFlip --break off").c_str());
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
    for (unsigned int n = 0; n < kConfigurationsPerPhase || writersDone.load() < kWriters || !pauseDone.load(); ++n) {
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
  EXPECT_EQ(pauseFailures.load(), 0);
  EXPECT_EQ(checkLines(buffers.collected(), writers), "");
  EXPECT_EQ(buffers.collected().find("dropped"), std::string::npos);
}

}  // namespace
