// Side-by-side cost of tovalu's hot paths and of the same work done by spdlog, fmt, absl and the C
// library, printed as one table of ratios. Each row runs both sides five times, alternating, and
// compares the medians. Lines of both sides carry the same bytes: the program prints one captured
// line of each and stops when their lengths differ.
//
// Usage: tovalu_peer_bench [--quick] [--control] [--only ROW] [--iterations N]
//   --quick        shorter repetitions (a smoke run)
//   --control      runs the written and rejected rows again with the control endpoint open
//   --only ROW     runs one row: written, rejected, rejected-spdlog, putf, threads1, threads2,
//                  threads4, threads8, setCode, toString, buffer, file, file-write, and where LTTng-UST
//                  was found lttng-disabled, lttng, lttng-text (a session daemon must run)
//   --iterations N runs N iterations of each side once, without timing (instruction counts)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <absl/status/status.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../benchSupport.h"
#include "tovalu.h"
#if TOVALU_PEER_LTTNG
#  include "lttngBareLine.h"
#  include "platform/tThreadUtility.h"
#endif

namespace {

using nTOVAL100::tTrace;
using tClock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// Sinks of both sides: they receive the finished line and keep its last text for the length check.

class tDroppingDestination final : public tovaluBench::tDiscardingDestination {
 public:
  iTraceDestination& put(const char* text, unsigned int) override { return put(text); }
  iTraceDestination& put(const char* text) override {
    benchmark::DoNotOptimize(text);
    if (capturing) captured += text;
    return *this;
  }
  const char* getDescription() const override { return "dropping destination"; }

  bool capturing = false;
  std::string captured;
};

// A spdlog sink that applies the logger's pattern to every message and drops the bytes.
template <typename tMutex>
class tFormattingSink final : public spdlog::sinks::base_sink<tMutex> {
 public:
  bool capturing = false;
  std::string captured;

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t formatted;
    this->formatter_->format(message, formatted);
    benchmark::DoNotOptimize(formatted.data());
    if (capturing) captured.assign(formatted.data(), formatted.size());
  }
  void flush_() override {}
};

// The tovalu prefix with its default switches: "[component--123--file.cpp", dashes up to 49
// characters, "] ". spdlog pads the short file name with blanks to the same width.
constexpr const char* kComponent = "component";
constexpr const char* kFile = "src/driver/peerfile.cpp";
constexpr unsigned int kLine = 123;
constexpr const char* kPeerPattern = "[%n--%#--%-32s] %v";

std::shared_ptr<spdlog::logger> makeLogger(std::shared_ptr<spdlog::sinks::sink> sink) {
  auto logger = std::make_shared<spdlog::logger>(kComponent, std::move(sink));
  logger->set_pattern(kPeerPattern, spdlog::pattern_time_type::local);
  logger->set_level(spdlog::level::info);
  return logger;
}

const spdlog::source_loc kWhere{kFile, static_cast<int>(kLine), "work"};

// A line at a level the trace writes, or (kRejectedLevel) at one it rejects.
constexpr unsigned int kWrittenLevel = 105;
constexpr unsigned int kRejectedLevel = 50;

void tovaluLine(tTrace& trace, unsigned int i, unsigned int level = kWrittenLevel) {
  trace.putPrefix(kComponent, tSSVersion(), kLine, kFile, level, tTrace::kTraceLine)
      .put("measured value ")
      .put(i)
      .put(" reached limit ")
      .put(i ^ 0x5A5Au)
      .endl();
}

void peerLine(spdlog::logger& logger, unsigned int i) {
  logger.log(kWhere, spdlog::level::warn, "measured value {} reached limit {}", i, i ^ 0x5A5Au);
}

// ---------------------------------------------------------------------------------------------
// Timing

// Runs body(i) for n iterations and returns nanoseconds per iteration.
double timeLoop(const std::function<void(std::uint64_t)>& body, std::uint64_t n) {
  const auto start = tClock::now();
  body(n);
  const auto stop = tClock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count() / static_cast<double>(n);
}

// One side of a row: runs its work n times (the loop lives inside, so no call per iteration).
struct tSide {
  std::function<void(std::uint64_t)> run;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct tOptions {
  bool quick = false;
  std::string only;
  std::uint64_t iterations = 0;
  bool control = false;
};

struct tRow {
  std::string key;  // what --only names
  std::string name;
  std::string peerName;
  double goal;  // the ratio to reach or stay below (0: none)
  tSide ours;
  tSide peer;
  double peerFactor = 1.0;                  // the peer's time counts this many times (two counter reads)
  std::function<void()> prepare = nullptr;  // runs before the row, untimed
};

// Picks an iteration count that fills about target milliseconds.
std::uint64_t calibrateIterations(const tSide& side, double targetMs) {
  std::uint64_t n = 64;
  for (;;) {
    const double ns = timeLoop(side.run, n);
    const double totalMs = ns * static_cast<double>(n) / 1e6;
    if (totalMs >= targetMs / 8 || n >= (1ull << 32)) {
      const double wanted = targetMs * 1e6 / (ns > 0 ? ns : 1);
      return std::max<std::uint64_t>(16, static_cast<std::uint64_t>(wanted));
    }
    n *= 8;
  }
}

void runRow(const tRow& row, const tOptions& options) {
  if (options.iterations != 0) {
    timeLoop(row.ours.run, options.iterations);
    timeLoop(row.peer.run, options.iterations);
    return;
  }
  const double targetMs = options.quick ? 10 : 120;
  const std::uint64_t nOurs = calibrateIterations(row.ours, targetMs);
  const std::uint64_t nPeer = calibrateIterations(row.peer, targetMs);
  std::vector<double> ours, peer;
  for (int rep = 0; rep < 5; ++rep) {
    ours.push_back(timeLoop(row.ours.run, nOurs));
    peer.push_back(timeLoop(row.peer.run, nPeer) * row.peerFactor);
  }
  const double o = median(ours), p = median(peer);
  char goal[32] = "";
  if (row.goal > 0) std::snprintf(goal, sizeof goal, "%s %.2f", o / p <= row.goal ? "met, <=" : "missed, <=", row.goal);
  std::printf("| %s | %.1f ns | %.1f ns | %s | %.2f | %s |\n", row.name.c_str(), o, p, row.peerName.c_str(), o / p,
              goal);
  std::fflush(stdout);
}

// The CPUs this process may run on, in order.
std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  }
  return cpus;
}

void pinTo(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Runs work(n) on each of threads threads, each pinned to its own allowed CPU, and returns the
// wall time divided by the iterations of one thread.
std::function<void(std::uint64_t)> onThreads(unsigned threads, std::function<void(std::uint64_t)> work) {
  return [threads, work](std::uint64_t n) {
    const std::vector<int> cpus = allowedCpus();
    std::atomic<unsigned> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        if (!cpus.empty()) pinTo(cpus[(t + 1) % cpus.size()]);
        ready.fetch_add(1);
        while (!go.load()) std::this_thread::yield();
        work(n);
      });
    }
    while (ready.load() != threads) std::this_thread::yield();
    go.store(true);
    for (auto& thread : pool) thread.join();
  };
}

// ---------------------------------------------------------------------------------------------
// Equal work: one captured line of each side

bool checkEqualLines(tTrace& trace, tDroppingDestination& ours, spdlog::logger& logger,
                     tFormattingSink<spdlog::details::null_mutex>& peer) {
  ours.capturing = true;
  ours.captured.clear();
  tovaluLine(trace, 4711);
  ours.capturing = false;
  peer.capturing = true;
  peerLine(logger, 4711);
  peer.capturing = false;
  std::string peerLineText = peer.captured;
  std::printf("tovalu line (%zu bytes): %s", ours.captured.size(), ours.captured.c_str());
  std::printf("spdlog line (%zu bytes): %s", peerLineText.size(), peerLineText.c_str());
  if (ours.captured.size() != peerLineText.size()) {
    std::printf("the lines differ in length: the comparison would not be fair\n");
    return false;
  }
  return true;
}

#if TOVALU_PEER_LTTNG
// ---------------------------------------------------------------------------------------------
// LTTng: a line into the lttng destination against a bare tracepoint of the same fields written
// from C, and a line whose event no session records against one into the buffer destination. The
// rows set up a snapshot session of the running session daemon (kept in memory, overwritten).

class tLttngBenchSession {
 public:
  // trace goes to LTTng once a row first runs, so that the rows before pay nothing for it.
  explicit tLttngBenchSession(tTrace& trace) : _trace(trace) {}
  // Makes the events recorded (or not) before a row's side runs; waits until the process sees it.
  void ensure(bool recorded) {
    if (_state == (recorded ? 1 : 2)) return;
    if (_name.empty()) {
      _trace.configure("--destination lttng");
      _name = "tovalu-peer-bench-" + std::to_string(::getpid());
      command("create " + _name + " --snapshot");
      command("enable-channel -u -s " + _name + " --subbuf-size=4M --num-subbuf=4 lines");
    }
    command(std::string(recorded ? "enable-event" : "disable-event") + " -u -s " + _name +
            " -c lines tovalu:line,tovalu_bench:line");
    if (_state == 0) command("start " + _name);
    for (int i = 0; i < 200 && (tovaluBenchBareIsEnabled() != 0) != recorded; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The library's tracepoint follows the same command; give it the same time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    _state = recorded ? 1 : 2;
  }
  ~tLttngBenchSession() {
    if (!_name.empty()) command("destroy " + _name);
  }

 private:
  static void command(const std::string& arguments) {
    const std::string line = "lttng --no-sessiond " + arguments + " >/dev/null";
    if (std::system(line.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", line.c_str());
  }
  tTrace& _trace;
  std::string _name;
  int _state = 0;  // 0 no session, 1 recorded, 2 not recorded
};

void addLttngRows(std::vector<tRow>& rows, tTrace& lttngTrace, tTrace& bufferTrace, long& bufferIndex,
                  tLttngBenchSession& session) {
  const std::uint64_t threadId = tThreadUtility::getCurrentThreadId();
  char version[32];
  tSSVersion().toStringInterface(version, sizeof version);
  const std::string fixedVersion = version;
  rows.push_back({"lttng-disabled",
                  "lttng line, event not recorded",
                  "line into the buffer destination",
                  1.0,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) tovaluLine(lttngTrace, static_cast<unsigned>(i));
                  }},
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) {
                      tovaluLine(bufferTrace, static_cast<unsigned>(i));
                      // The buffer starts again before it is full, so that every line is copied.
                      if (bufferIndex > 0x8000) bufferIndex = 0;
                    }
                  }}});
  rows.back().prepare = [&session] { session.ensure(false); };
  rows.push_back({"lttng",
                  "lttng line, event recorded",
                  "bare C tracepoint, same fields, snprintf text",
                  1.3,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) tovaluLine(lttngTrace, static_cast<unsigned>(i));
                  }},
                  {[&, threadId, fixedVersion](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) {
                      const unsigned v = static_cast<unsigned>(i);
                      tovaluBenchBareLine(kComponent, fixedVersion.c_str(), kFile, kLine, threadId, kWrittenLevel, v,
                                          v ^ 0x5A5Au);
                    }
                  }}});
  rows.back().prepare = [&session] { session.ensure(true); };
  rows.push_back({"lttng-text",
                  "lttng line, event recorded (for reference)",
                  "bare C tracepoint, text made before",
                  0,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) tovaluLine(lttngTrace, static_cast<unsigned>(i));
                  }},
                  {[&, threadId, fixedVersion](std::uint64_t n) {
                    static const char kText[] = "measured value 4711 reached limit 23541";
                    for (std::uint64_t i = 0; i < n; ++i) {
                      tovaluBenchBareLineText(kComponent, fixedVersion.c_str(), kFile, kLine, threadId, kWrittenLevel,
                                              kText, sizeof kText - 1);
                    }
                  }}});
  rows.back().prepare = [&session] { session.ensure(true); };
}
#endif

// The file line against its floor: the same bytes (one captured line, CR LF line end) written
// with a bare write(2) to a file of their own, one call per line.
// trace writes to dropping, which captures the line.
tRow bareWriteRow(tTrace& trace, tDroppingDestination& dropping, tTrace& fileTrace, const std::string& barePath) {
  dropping.capturing = true;
  dropping.captured.clear();
  tovaluLine(trace, 4711);
  dropping.capturing = false;
  auto bytes = std::make_shared<std::string>(dropping.captured);
  if (!bytes->empty() && bytes->back() == '\n') bytes->insert(bytes->size() - 1, "\r");
  const int descriptor = open(barePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  return {"file-write",
          "file line, flushed per write",
          "a bare write(2) of the same bytes",
          0,
          {[&fileTrace](std::uint64_t n) {
            for (std::uint64_t i = 0; i < n; ++i) tovaluLine(fileTrace, static_cast<unsigned>(i));
          }},
          {[bytes, descriptor](std::uint64_t n) {
            for (std::uint64_t i = 0; i < n; ++i)
              benchmark::DoNotOptimize(write(descriptor, bytes->data(), bytes->size()));
          }}};
}

// The buffer line: lines into the buffer destination against spdlog's ostream sink writing into
// an ostringstream. Both keep the same bytes (the lines are equal in length) and both start their
// buffer again every 256 lines (about 22 KiB), so that every line is copied and neither side grows.
struct tBufferRow {
  static constexpr std::uint64_t kWrap = 255;
  char buffer[1 << 16];
  long index = 0;
  nTOVAL100::tCTFTraceDestination destination{buffer, index, sizeof buffer, nullptr};
  tTrace trace;
  std::ostringstream peerText;
  std::shared_ptr<spdlog::logger> logger = makeLogger(std::make_shared<spdlog::sinks::ostream_sink_st>(peerText));

  tBufferRow() { trace.setDestination(destination); }
  ~tBufferRow() { trace.setDestination(nTOVAL100::tMOXTraceDestination::getInstance()); }

  // Writes one line of each side and says whether they are equally long.
  bool sameLength() {
    index = 0;
    tovaluLine(trace, 4711);
    const long ours = index;
    peerText.seekp(0);
    peerLine(*logger, 4711);
    const long peer = static_cast<long>(peerText.tellp());
    index = 0;
    peerText.seekp(0);
    if (ours != peer) std::printf("the buffer lines differ in length (%ld, %ld bytes)\n", ours, peer);
    return ours == peer;
  }

  tRow row() {
    return {"buffer",
            "buffer line, default prefix + text + 2 integers",
            "spdlog, ostream sink into an ostringstream",
            0.42,
            {[this](std::uint64_t n) {
              for (std::uint64_t i = 0; i < n; ++i) {
                tovaluLine(trace, static_cast<unsigned>(i));
                if ((i & kWrap) == kWrap) index = 0;
              }
            }},
            {[this](std::uint64_t n) {
              for (std::uint64_t i = 0; i < n; ++i) {
                peerLine(*logger, static_cast<unsigned>(i));
                if ((i & kWrap) == kWrap) peerText.seekp(0);
              }
            }}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  tOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) options.quick = true;
    else if (std::strcmp(argv[i], "--control") == 0) options.control = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) options.only = argv[++i];
    else if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc)
      options.iterations = std::strtoull(argv[++i], nullptr, 10);
    else {
      std::fprintf(stderr, "usage: %s [--quick] [--control] [--only ROW] [--iterations N]\n", argv[0]);
      return 2;
    }
  }
  const std::vector<int> cpus = allowedCpus();
  if (!cpus.empty()) pinTo(cpus[0]);

  tDroppingDestination dropping;
  tTrace trace;
  trace.setDestination(dropping);

  auto nullSink = std::make_shared<tFormattingSink<spdlog::details::null_mutex>>();
  auto logger = makeLogger(nullSink);
  auto mutexSink = std::make_shared<tFormattingSink<std::mutex>>();
  auto sharedLogger = makeLogger(mutexSink);

  if (options.iterations == 0 && !checkEqualLines(trace, dropping, *logger, *nullSink)) return 1;

  std::vector<tRow> rows;
  rows.push_back({"written",
                  "written line, default prefix + text + 2 integers",
                  "spdlog, pattern applied",
                  0.5,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) tovaluLine(trace, static_cast<unsigned>(i));
                  }},
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) peerLine(*logger, static_cast<unsigned>(i));
                  }}});

  tRow rejected{"rejected",
                "rejected line",
                "2 counter reads",
                1.05,
                {[&](std::uint64_t n) {
                  for (std::uint64_t i = 0; i < n; ++i) tovaluLine(trace, static_cast<unsigned>(i), kRejectedLevel);
                }},
                {[&](std::uint64_t n) {
                  for (std::uint64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(nTOVAL100::readTimeStampCounter());
                }}};
  rejected.peerFactor = 2.0;
  rows.push_back(rejected);
  rows.push_back({"rejected-spdlog",
                  "rejected line (for reference)",
                  "spdlog, level below",
                  0,
                  {rejected.ours.run},
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i)
                      logger->log(kWhere, spdlog::level::debug, "measured value {} reached limit {}",
                                  static_cast<unsigned>(i), static_cast<unsigned>(i) ^ 0x5A5Au);
                  }}});

  rows.push_back({"putf",
                  "putf(\"%d %u %x %5d %-8u %08X\")",
                  "snprintf",
                  0.5,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) {
                      const int v = static_cast<int>(i);
                      trace.putf("%d %u %x %5d %-8u %08X", v, 4000000000u + static_cast<unsigned>(v), 0xBEEF + v,
                                 v & 0xFFF, static_cast<unsigned>(v) * 7u, 0xC0FFEEu ^ static_cast<unsigned>(v));
                    }
                    trace.endl();
                  }},
                  {[&](std::uint64_t n) {
                    char text[1024];
                    for (std::uint64_t i = 0; i < n; ++i) {
                      const int v = static_cast<int>(i);
                      std::snprintf(text, sizeof text, "%d %u %x %5d %-8u %08X", v,
                                    4000000000u + static_cast<unsigned>(v), 0xBEEF + v, v & 0xFFF,
                                    static_cast<unsigned>(v) * 7u, 0xC0FFEEu ^ static_cast<unsigned>(v));
                      benchmark::DoNotOptimize(text);
                    }
                  }}});

  for (unsigned threads : {1u, 2u, 4u, 8u}) {
    const double goal = threads >= 4 ? 1.0 : 0;
    rows.push_back({"threads" + std::to_string(threads),
                    std::to_string(threads) + (threads == 1 ? " thread" : " threads") + ", mutex on",
                    "spdlog, std::mutex sink",
                    goal,
                    {onThreads(threads,
                               [&](std::uint64_t n) {
                                 for (std::uint64_t i = 0; i < n; ++i) tovaluLine(trace, static_cast<unsigned>(i));
                               })},
                    {onThreads(threads, [&](std::uint64_t n) {
                      for (std::uint64_t i = 0; i < n; ++i) peerLine(*sharedLogger, static_cast<unsigned>(i));
                    })}});
  }

  rows.push_back({"setCode",
                  "tStatus2::setCode with location and call stack",
                  "absl::Status(code, message)",
                  15,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) {
                      nTOVAL100::tStatus2 status;
                      status.setCode(-50000 - static_cast<long>(i & 7), kComponent, kFile, kLine);
                      benchmark::DoNotOptimize(status.getImplementation());
                    }
                  }},
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) {
                      absl::Status status(absl::StatusCode::kInternal, "component peerfile.cpp:123 failed");
                      benchmark::DoNotOptimize(status);
                    }
                  }}});

  nTOVAL100::tStatus2 status;
  status.setCode(-50001, kComponent, kFile, kLine);
  const absl::Status peerStatus(absl::StatusCode::kInternal, "component peerfile.cpp:123 failed");
  rows.push_back({"toString",
                  "tStatus2::toString",
                  "absl::Status::ToString",
                  3.5,
                  {[&](std::uint64_t n) {
                    char text[1024];
                    for (std::uint64_t i = 0; i < n; ++i) {
                      status.toString(text, sizeof text);
                      benchmark::DoNotOptimize(text);
                    }
                  }},
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) {
                      std::string text = peerStatus.ToString();
                      benchmark::DoNotOptimize(text);
                    }
                  }}});

  auto bufferRow = std::make_unique<tBufferRow>();
  if (options.iterations == 0 && !bufferRow->sameLength()) return 1;
  rows.push_back(bufferRow->row());

  // File lines: both sides write the same line to a file of their own and flush every line.
  char folder[] = "/tmp/tovalu-peer-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string ourPath = std::string(folder) + "/tovalu.log";
  const std::string peerPath = std::string(folder) + "/spdlog.log";
  nTOVAL100::tFileTraceDestination* file = nTOVAL100::tFileTraceDestination::getInstance();
  std::vector<char> tokens[2] = {std::vector<char>(ourPath.begin(), ourPath.end()),
                                 {'o', 'v', 'e', 'r', 'w', 'r', 'i', 't', 'e'}};
  for (auto& t : tokens) t.push_back('\0');
  char* fileArguments[] = {tokens[0].data(), tokens[1].data()};
  file->configure(2, fileArguments);
  tTrace fileTrace;
  fileTrace.setDestination(*file);
  auto fileLogger = makeLogger(std::make_shared<spdlog::sinks::basic_file_sink_st>(peerPath, true));
  fileLogger->flush_on(spdlog::level::trace);
  rows.push_back({"file",
                  "file line, flushed per write",
                  "spdlog file sink, flush every line",
                  1.0,
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) tovaluLine(fileTrace, static_cast<unsigned>(i));
                  }},
                  {[&](std::uint64_t n) {
                    for (std::uint64_t i = 0; i < n; ++i) peerLine(*fileLogger, static_cast<unsigned>(i));
                  }}});
  const std::string barePath = std::string(folder) + "/write.log";
  rows.push_back(bareWriteRow(trace, dropping, fileTrace, barePath));

#if TOVALU_PEER_LTTNG
  // The lttng rows' traces: one into LTTng, one into a caller's buffer that wraps around.
  tTrace lttngTrace;
  tLttngBenchSession lttngSession(lttngTrace);
  static char lttngBuffer[1 << 16];
  long lttngBufferIndex = 0;
  nTOVAL100::tCTFTraceDestination bufferDestination(lttngBuffer, lttngBufferIndex, sizeof lttngBuffer, nullptr);
  tTrace bufferTrace;
  bufferTrace.setDestination(bufferDestination);
  addLttngRows(rows, lttngTrace, bufferTrace, lttngBufferIndex, lttngSession);
#endif
  if (options.iterations == 0) {
    std::printf("\n| path | tovalu | peer | peer side | ratio | goal |\n|---|---:|---:|---|---:|---|\n");
  }
  for (const tRow& row : rows) {
    if (!options.only.empty() && row.key != options.only) continue;
    const bool locked = row.key.rfind("threads", 0) == 0;
    if (locked) trace.enableMutex();
    if (row.prepare) row.prepare();
    runRow(row, options);
    if (locked) trace.disableMutex();
  }

  // The same lines once more, now with the control endpoint serving beside them.
  if (options.control) {
    nTOVAL100::tStatus2 opened;
    nTOVAL100::openControlEndpoint(opened);
    if (opened.getCode() < 0) {
      std::fprintf(stderr, "the control endpoint could not be opened (%ld)\n", opened.getCode());
      return 1;
    }
    for (tRow row : rows) {
      if ((row.key != "written" && row.key != "rejected") || (!options.only.empty() && row.key != options.only))
        continue;
      row.name += " (control endpoint open)";
      runRow(row, options);
    }
    nTOVAL100::closeControlEndpoint();
  }

  fileTrace.setDestination(dropping);
  file->close();
  trace.setDestination(nTOVAL100::tMOXTraceDestination::getInstance());
  fileTrace.setDestination(nTOVAL100::tMOXTraceDestination::getInstance());
  unlink(ourPath.c_str());
  unlink(peerPath.c_str());
  unlink(barePath.c_str());
  rmdir(folder);
  return 0;
}
