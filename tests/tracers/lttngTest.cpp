// The lttng destination with LTTng itself: fresh processes trace into sessions of the session
// daemon, babeltrace2 reads the recorded trace back, and the cases where the destination cannot
// record leave the process tracing where it was. Every wait is bounded: each command runs under
// timeout. The tests skip, saying why, where LTTng is not installed or no session daemon runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tChildProcess.h"
#include "tTempFolder.h"

extern char** environ;

namespace {

using tovaluTest::tChildResult;

constexpr const char* kCommandLimit = "60";

const std::string& program(const char* name) {
  static std::map<std::string, std::string> found;
  auto it = found.find(name);
  if (it == found.end()) it = found.emplace(name, tovaluTest::findOnPath(name)).first;
  return it->second;
}

// Runs a program under timeout, so that nothing the test waits for can hang it.
tChildResult bounded(const std::string& path, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all{"-k", "5", kCommandLimit, path};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return tovaluTest::runChild(program("timeout"), all, environment);
}

// lttng without starting a session daemon of its own (one started here would hold the output
// pipe open).
tChildResult lttng(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--no-sessiond");
  return bounded(program("lttng"), arguments);
}

std::string skipReason() {
  if (TOVALU_HAS_LTTNG_MODULE == 0) return "the tovalu_lttng module is not built: LTTng-UST was not found";
  for (const char* name : {"timeout", "lttng", "babeltrace2", "lttng-relayd"}) {
    if (program(name).empty()) return std::string(name) + " is not installed";
  }
  const tChildResult list = lttng({"list"});
  if (list.exitCode != 0) return "no LTTng session daemon answers (start lttng-sessiond): " + list.output;
  return "";
}

#define SKIP_WITHOUT_LTTNG()                       \
  do {                                             \
    const std::string reason_ = skipReason();      \
    if (!reason_.empty()) GTEST_SKIP() << reason_; \
  } while (0)

std::string uniqueName() {
  static std::atomic<int> count{0};
  return "tovalu-test-" + std::to_string(::getpid()) + "-" + std::to_string(count.fetch_add(1));
}

// A tracing session of the session daemon, destroyed at the end.
class tSession {
 public:
  // createArguments: where the trace goes (--output=DIR or --set-url=URL); events: what is
  // enabled, in a channel of its own with room for many lines.
  tSession(const std::vector<std::string>& createArguments, const std::string& events) : _name(uniqueName()) {
    std::vector<std::string> create{"create", _name};
    create.insert(create.end(), createArguments.begin(), createArguments.end());
    if (!step(create)) return;
    if (!step({"enable-channel", "-u", "-s", _name, "--subbuf-size=1M", "--num-subbuf=8", "lines"})) return;
    if (!step({"enable-event", "-u", "-s", _name, "-c", "lines", events})) return;
    if (!step({"add-context", "-u", "-s", _name, "-c", "lines", "-t", "vpid"})) return;
    if (!step({"start", _name})) return;
    ok = true;
  }
  ~tSession() { lttng({"destroy", _name}); }
  tSession(const tSession&) = delete;
  tSession& operator=(const tSession&) = delete;

  // Stops tracing; the recorded data is complete afterwards.
  bool stop() { return step({"stop", _name}); }

  bool ok = false;
  std::string error;

 private:
  bool step(const std::vector<std::string>& arguments) {
    const tChildResult result = lttng(arguments);
    if (result.exitCode == 0) return true;
    error += arguments[0] + ": " + result.output;
    return false;
  }
  std::string _name;
};

// One tovalu:line event as babeltrace2 prints it: each field's text as printed (strings without
// their quotes and with babeltrace2's escapes, an enumeration as its label).
using tEvent = std::map<std::string, std::string>;

std::vector<tEvent> parseEvents(const std::string& text, const std::string& pid) {
  std::vector<tEvent> events;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const std::size_t name = line.find(" tovalu:line: ");
    if (name == std::string::npos) continue;
    tEvent event;
    std::size_t p = name + 14;
    while (p < line.size()) {
      const std::size_t equals = line.find(" = ", p);
      if (equals == std::string::npos) break;
      std::size_t keyStart = line.find_last_of(" {,", equals - 1);
      keyStart = keyStart == std::string::npos ? p : keyStart + 1;
      const std::string key = line.substr(keyStart, equals - keyStart);
      p = equals + 3;
      std::string value;
      if (p < line.size() && line[p] == '"') {
        for (++p; p < line.size() && line[p] != '"'; ++p) {
          if (line[p] == '\\' && p + 1 < line.size()) value += line[p++];
          value += line[p];
        }
        ++p;
      } else if (p < line.size() && line[p] == '(') {
        const std::size_t open = line.find('"', p);
        const std::size_t close = line.find('"', open + 1);
        value = line.substr(open + 1, close - open - 1);
        p = line.find(')', close) + 1;
      } else {
        const std::size_t end = line.find_first_of(", }", p);
        value = line.substr(p, end - p);
        p = end;
      }
      event[key] = value;
    }
    if (event["vpid"] == pid) events.push_back(event);
  }
  return events;
}

// The value the child printed after "name=" on a line of its own.
std::string printed(const std::string& output, const std::string& name) {
  const std::size_t start = output.find(name + "=");
  if (start == std::string::npos) return "";
  const std::size_t end = output.find('\n', start);
  return output.substr(start + name.size() + 1, end - start - name.size() - 1);
}

tChildResult runChild(const std::string& scenario, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all{"TVL_TRACE_CONFIG=--destination lttng", "MOXU_DEBUG_OUTPUT=stderr"};
  all.insert(all.end(), environment.begin(), environment.end());
  return bounded(LTTNG_CHILD, {scenario}, all);
}

std::string babeltrace(const std::string& folder) {
  const tChildResult read = bounded(program("babeltrace2"), {folder});
  return read.output;
}

// The events of the kinds scenario, checked field by field.
void expectEveryKind(const std::vector<tEvent>& events, const tChildResult& child) {
  const std::string statusText = "status " + printed(child.output, "status");
  const std::string longText = std::string(600, 'x') + "END";
  const struct {
    const char* lineNumber;
    const char* verbosity;
    const char* kind;
    const char* nesting;
    std::string text;
  } expected[] = {
      {"101", "120", "plain", "0", "plain line 42"},
      {"102", "120", "entry", "0", "block; {"},
      {"103", "120", "plain", "1", "nested line"},
      {"102", "120", "exit", "0", "} block"},
      {"104", "105", "plain", "0", "ASSERTION FAILED: the value is negative"},
      {"105", "120", "plain", "0", statusText},
      {"106", "120", "plain", "0", longText},
  };
  ASSERT_EQ(events.size(), sizeof expected / sizeof expected[0]) << child.output;
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    tEvent e = events[i];
    EXPECT_EQ(e["component"], "lttngchild");
    EXPECT_EQ(e["component_version"], "3.1.4f159");
    EXPECT_EQ(e["file"], "tests/tracers/lttngChild.cpp");
    EXPECT_EQ(e["thread_id"], printed(child.output, "pid"));
    EXPECT_EQ(e["line_number"], expected[i].lineNumber);
    EXPECT_EQ(e["verbosity"], expected[i].verbosity);
    EXPECT_EQ(e["kind"], expected[i].kind);
    EXPECT_EQ(e["nesting"], expected[i].nesting);
    EXPECT_EQ(e["text"], expected[i].text);
  }
}

TEST(LttngDestination, FreshProcessLinesOfEveryKindAreRecordedWithTheirFields) {
  SKIP_WITHOUT_LTTNG();
  tovaluTest::tTempFolder folder("tovalu-lttng");
  tSession session({"--output=" + folder.file("trace")}, "tovalu:line");
  ASSERT_TRUE(session.ok) << session.error;
  const tChildResult child = runChild("kinds");
  ASSERT_EQ(child.exitCode, 0) << child.output;
  EXPECT_NE(printed(child.output, "inquire").find("--on --destination lttng --compname"), std::string::npos)
      << child.output;
  EXPECT_EQ(child.output.find("tovalu: "), std::string::npos) << child.output;
  ASSERT_TRUE(session.stop());
  expectEveryKind(parseEvents(babeltrace(folder.file("trace")), printed(child.output, "pid")), child);
}

// A spawned program that is ended at the end of the test.
class tDaemon {
 public:
  explicit tDaemon(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{program("timeout"), "-k", "5", "120"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    if (posix_spawn(&_pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~tDaemon() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    // timeout passes the signal on and ends; give it a bounded time, then kill it.
    for (int i = 0; i < 100 && ::waitpid(_pid, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, WNOHANG);
  }
  tDaemon(const tDaemon&) = delete;
  tDaemon& operator=(const tDaemon&) = delete;
  bool started() const { return _pid > 0; }

 private:
  pid_t _pid = -1;
};

// The session streams to a relay daemon on the loopback address, which writes what it receives
// into its output folder, as it would for a session on another host.
TEST(LttngDestination, RelayDaemonOnLoopbackWritesTheLinesToItsOutputFolder) {
  SKIP_WITHOUT_LTTNG();
  tovaluTest::tTempFolder folder("tovalu-relay");
  const int base = 21000 + static_cast<int>(::getpid() % 4000) * 3;
  const std::string control = std::to_string(base), data = std::to_string(base + 1), live = std::to_string(base + 2);
  const tDaemon relay({program("lttng-relayd"), "--output=" + folder.file("relay"),
                       "--control-port=tcp://127.0.0.1:" + control, "--data-port=tcp://127.0.0.1:" + data,
                       "--live-port=tcp://127.0.0.1:" + live});
  ASSERT_TRUE(relay.started());
  // The relay daemon takes a moment to listen: the session is created once it answers.
  std::unique_ptr<tSession> session;
  for (int attempt = 0; attempt < 50; ++attempt) {
    session.reset(new tSession({"--set-url=net://127.0.0.1:" + control + ":" + data}, "tovalu:line"));
    if (session->ok) break;
    session.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(session != nullptr) << "no session could stream to the relay daemon";
  const tChildResult child = runChild("kinds");
  ASSERT_EQ(child.exitCode, 0) << child.output;
  ASSERT_TRUE(session->stop());
  session.reset();
  expectEveryKind(parseEvents(babeltrace(folder.file("relay")), printed(child.output, "pid")), child);
}

// Where the destination cannot record, the process goes on tracing where it was (or records
// nothing, when only the event is off), says why once, and ends normally and in time.
TEST(LttngDestination, WithoutModuleDaemonOrEnabledEventTheProcessTracesOnAndSaysWhyOnce) {
  tovaluTest::tTempFolder folder("tovalu-lttng-fail");
  ASSERT_FALSE(folder.path().empty());
  // A module folder with the kernel twin but no tovalu_lttng.
  std::filesystem::create_directory(folder.file("modules"));
  std::filesystem::create_symlink(std::string(MODULE_FOLDER) + "/libtovalk.so", folder.file("modules/libtovalk.so"));
  std::filesystem::create_directory(folder.file("home"));

  struct tCase {
    const char* name;
    std::vector<std::string> environment;
    const char* finding;
    bool tracesOnTheDebuggerOutput;
  };
  const std::vector<tCase> cases = {
      {"no module",
       {"MOXU_MODULE_PATH=" + folder.file("modules")},
       "tovalu: TVL_TRACE_CONFIG: the lttng destination couldn't be opened: its module tovalu_lttng was not found",
       true},
      {"no session daemon",
       {"HOME=" + folder.file("home"), "LTTNG_HOME=" + folder.file("home")},
       "tovalu: TVL_TRACE_CONFIG: the lttng destination couldn't be opened: no LTTng session daemon is running",
       true},
      {"event not enabled",
       {},
       "tovalu: the lttng destination: no tracing session records the event tovalu:line",
       false},
  };
  const std::string reason = skipReason();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tSession> session;
    tChildResult child;
    const auto started = std::chrono::steady_clock::now();
    const bool noDaemon = std::string(c.name) == "no session daemon";
    if (std::string(c.name) == "no module" ||
        (noDaemon && TOVALU_HAS_LTTNG_MODULE != 0 && lttng({"list"}).exitCode != 0)) {
      // No module, or no daemon runs anyway: the child needs nothing hidden from it.
      child = runChild("lines", c.environment);
    } else if (!reason.empty()) {
      std::printf("%s: skipped: %s\n", c.name, reason.c_str());
      continue;
    } else if (noDaemon) {
      // The running daemon is hidden from the child: a mount namespace of its own with an empty
      // folder over the daemon's run folder.
      if (::geteuid() != 0 || program("unshare").empty()) {
        std::printf("%s: skipped: hiding the running session daemon needs root and unshare\n", c.name);
        continue;
      }
      std::vector<std::string> environment = c.environment;
      environment.push_back("TVL_TRACE_CONFIG=--destination lttng");
      environment.push_back("MOXU_DEBUG_OUTPUT=stderr");
      child = bounded(program("unshare"),
                      {"-m", "--propagation", "private", "sh", "-c",
                       "mount -t tmpfs tmpfs /var/run/lttng || exit 111; exec \"$@\"", "sh", LTTNG_CHILD, "lines"},
                      environment);
      if (child.exitCode == 111) {
        std::printf("%s: skipped: no mount namespace here: %s\n", c.name, child.output.c_str());
        continue;
      }
    } else {
      session.reset(new tSession({"--output=" + folder.file("trace")}, "tovalu_none:*"));
      ASSERT_TRUE(session->ok) << session->error;
      child = runChild("lines", c.environment);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_LT(seconds, 20.0);
    const std::size_t said = child.output.find(c.finding);
    EXPECT_NE(said, std::string::npos) << child.output;
    EXPECT_EQ(said, child.output.rfind(c.finding)) << child.output;
    if (c.tracesOnTheDebuggerOutput) {
      EXPECT_NE(child.output.find("Trace destination couldn't be opened!"), std::string::npos) << child.output;
      EXPECT_NE(child.output.find("] line 99\n"), std::string::npos) << child.output;
      EXPECT_NE(printed(child.output, "inquire").find("--on --destination mox --compname"), std::string::npos)
          << child.output;
    } else {
      EXPECT_NE(printed(child.output, "inquire").find("--on --destination lttng --compname"), std::string::npos)
          << child.output;
      ASSERT_TRUE(session->stop());
      EXPECT_TRUE(parseEvents(babeltrace(folder.file("trace")), printed(child.output, "pid")).empty());
    }
  }
}

// Eight threads without the line lock: every line is one whole event with its own thread's fields.
TEST(LttngDestination, EightThreadsWithoutTheLockEachRecordEveryLineWhole) {
  SKIP_WITHOUT_LTTNG();
  tovaluTest::tTempFolder folder("tovalu-lttng-threads");
  tSession session({"--output=" + folder.file("trace")}, "tovalu:line");
  ASSERT_TRUE(session.ok) << session.error;
  const tChildResult child = runChild("threads", {"TVL_TRACE_CONFIG=--destination lttng --mutex off"});
  ASSERT_EQ(child.exitCode, 0) << child.output;
  ASSERT_TRUE(session.stop());
  const std::vector<tEvent> events = parseEvents(babeltrace(folder.file("trace")), printed(child.output, "pid"));
  ASSERT_EQ(events.size(), 8u * 2000u);
  std::map<std::string, std::set<std::string>> threadsOfWorker;
  std::map<std::string, int> next;
  for (tEvent e : events) {
    const int worker = std::atoi(e["line_number"].c_str()) - 200;
    ASSERT_GE(worker, 0);
    ASSERT_LT(worker, 8);
    const std::string w = std::to_string(worker);
    threadsOfWorker[w].insert(e["thread_id"]);
    // A thread's lines are recorded in the order it wrote them.
    EXPECT_EQ(e["text"], "worker " + w + " line " + std::to_string(next[w]++));
  }
  for (const auto& worker : threadsOfWorker) EXPECT_EQ(worker.second.size(), 1u) << worker.first;
}

}  // namespace
