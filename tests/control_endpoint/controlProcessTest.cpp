// A running child configured from outside with the tovalu command: its lines appear when a
// remote filter lets them, push and pop restore, other users are refused, hostile clients do not
// stop it, and it leaves no socket file when it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/tControlFrame.h"
#include "tChildProcess.h"
#include "tTempFolder.h"
#include "textFile.h"

using nTOVAL100::tControlFrame;
using tovaluTest::runChild;
using tovaluTest::tChildResult;

namespace {

const std::string kChild = TOVALU_CONTROL_CHILD;
const std::string kCommand = TOVALU_COMMAND;

// Exit codes of the command.
constexpr int kNoEndpoint = 2;
constexpr int kRefused = 3;
constexpr int kTimeOut = 4;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using tovaluTest::readFile;
std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// The child, running while the test talks to it. Every wait is a bounded number of short pauses.
class tRunningChild {
 public:
  tRunningChild(const tovaluTest::tTempFolder& folder, const std::string& mode, const std::string& extraEnvironment = "")
      : _stop(folder.file("stop-" + mode)), _trace(folder.file("trace-" + mode + ".log")),
        _runtime(folder.path()), _output(folder.file("output-" + mode)) {
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + _runtime, "TVL_CONTROL=on",
                                            "TVL_TRACE_CONFIG=--destination file " + _trace + " overwrite",
                                            "TVL_ASSERT_CONFIG=--break off", "MOXU_DEBUG_OUTPUT=stderr"};
    if (!extraEnvironment.empty()) environment.push_back(extraEnvironment);
    _pid = ::fork();
    if (_pid == 0) {
      const int out = ::open(_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
      ::execl(kChild.c_str(), kChild.c_str(), mode.c_str(), _stop.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~tRunningChild() {
    if (!_ended) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
  }

  std::string pid() const { return std::to_string(_pid); }
  std::string socketPath() const { return _runtime + "/tovalu/" + pid() + ".sock"; }
  std::string trace() const { return readFile(_trace); }
  std::string output() const { return readFile(_output); }

  // Waits until the endpoint exists.
  bool waitForEndpoint() const {
    for (int i = 0; i < 500; ++i) {
      if (::access(socketPath().c_str(), F_OK) == 0) return true;
      pause(10);
    }
    return false;
  }
  // Waits until the trace file holds more than count pieces (lines or violations).
  bool waitForMore(const std::string& piece, std::size_t than) const {
    for (int i = 0; i < 500; ++i) {
      if (count(trace(), piece) > than) return true;
      pause(10);
    }
    return false;
  }
  // Tells the child to end and waits for its exit; the exit code, or -1.
  int stop() {
    { std::ofstream(_stop.c_str()) << "stop"; }
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (::waitpid(_pid, &status, WNOHANG) == _pid) {
        _ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pause(10);
    }
    return -1;
  }

 private:
  std::string _stop;
  std::string _trace;
  std::string _runtime;
  std::string _output;
  pid_t _pid = -1;
  bool _ended = false;
};

tChildResult tovalu(const std::vector<std::string>& arguments, const std::string& runtime) {
  return runChild(kCommand, arguments, {"XDG_RUNTIME_DIR=" + runtime});
}

// How many pieces a stopped stream gains while the child runs about twenty more rounds: none.
void expectNoMore(const tRunningChild& child, const std::string& piece) {
  pause(30);  // a line that passed the old filter just before the change is written by now
  const std::size_t before = count(child.trace(), piece);
  pause(150);
  EXPECT_EQ(count(child.trace(), piece), before) << piece;
}

TEST(ControlProcess, RemoteTraceFilterPushAndPop) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const std::string runtime = folder.path();

  const tChildResult original = tovalu({"inquire", child.pid(), "user/trace"}, runtime);
  ASSERT_EQ(original.exitCode, 0) << original.output;
  EXPECT_NE(original.output.find("--filter \"verbosity>=100\""), std::string::npos) << original.output;
  EXPECT_EQ(count(child.trace(), "tick "), 0u) << "the default filter rejects verbosity 50";

  ASSERT_EQ(tovalu({"push", child.pid(), "user/trace"}, runtime).exitCode, 0);
  const tChildResult attach = tovalu({"attach", child.pid(), "user/trace", "--filter \"verbosity>=0\""}, runtime);
  ASSERT_EQ(attach.exitCode, 0) << attach.output;
  EXPECT_TRUE(child.waitForMore("tick ", 3)) << child.trace();

  const tChildResult changed = tovalu({"inquire", child.pid(), "user/trace"}, runtime);
  ASSERT_EQ(changed.exitCode, 0) << changed.output;
  EXPECT_NE(changed.output.find("--filter \"verbosity>=0\""), std::string::npos) << changed.output;

  ASSERT_EQ(tovalu({"pop", child.pid(), "user/trace"}, runtime).exitCode, 0);
  // Popping re-applies the saved text, whose "--calibrate" measures again: the rest is the same.
  const auto uncalibrated = [](const std::string& text) { return text.substr(0, text.find(" --calibrate")); };
  EXPECT_EQ(uncalibrated(tovalu({"inquire", child.pid(), "user/trace"}, runtime).output),
            uncalibrated(original.output));
  expectNoMore(child, "tick ");

  EXPECT_EQ(child.stop(), 0) << child.output();
  EXPECT_NE(::access(child.socketPath().c_str(), F_OK), 0) << "the socket file is left behind";
}

TEST(ControlProcess, RemoteCategorySwitchStopsViolations) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "assert", "TVL_ASSERT_CONFIG=--category remote --break off");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const std::string runtime = folder.path();
  const std::string violation = "ASSERTION FAILED";
  ASSERT_TRUE(child.waitForMore(violation, 2)) << child.trace();

  const tChildResult original = tovalu({"inquire", child.pid(), "user/assert"}, runtime);
  ASSERT_EQ(original.exitCode, 0) << original.output;
  ASSERT_EQ(tovalu({"push", child.pid(), "user/assert"}, runtime).exitCode, 0);
  const tChildResult attach = tovalu({"attach", child.pid(), "user/assert", "--category", "remote", "--checks", "off"},
                                     runtime);
  ASSERT_EQ(attach.exitCode, 0) << attach.output;
  const tChildResult changed = tovalu({"inquire", child.pid(), "user/assert"}, runtime);
  EXPECT_NE(changed.output.find("--category remote"), std::string::npos) << changed.output;
  EXPECT_NE(changed.output.find("--checks off"), std::string::npos) << changed.output;
  expectNoMore(child, violation);

  ASSERT_EQ(tovalu({"pop", child.pid(), "user/assert"}, runtime).exitCode, 0);
  EXPECT_EQ(tovalu({"inquire", child.pid(), "user/assert"}, runtime).output, original.output);
  EXPECT_TRUE(child.waitForMore(violation, count(child.trace(), violation))) << "violations are back";
  EXPECT_EQ(child.stop(), 0) << child.output();
}

TEST(ControlProcess, OnlyOnOpensTheEndpointAtStartUp) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace", "TVL_CONTROL=yes");
  bool ready = false;
  for (int i = 0; i < 500 && !ready; ++i) {
    ready = child.output().find("ready") != std::string::npos;
    if (!ready) pause(10);
  }
  ASSERT_TRUE(ready) << child.output();
  EXPECT_NE(::access(child.socketPath().c_str(), F_OK), 0);
  EXPECT_EQ(count(child.output(), "tovalu: TVL_CONTROL=yes is neither on nor off"), 1u) << child.output();
  EXPECT_EQ(child.stop(), 0) << child.output();
}

TEST(ControlProcess, ComponentOpensTheEndpointItself) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "open", "TVL_CONTROL=off");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const tChildResult list = tovalu({"list"}, folder.path());
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.output.find(child.pid() + "\tcontrol_child"), std::string::npos) << list.output;
  EXPECT_EQ(child.stop(), 0) << child.output();
}

TEST(ControlProcess, ClearExitCodesForNoEndpointAndTimeOut) {
  tovaluTest::tTempFolder folder("control");
  const std::string runtime = folder.path();
  ASSERT_EQ(::mkdir((runtime + "/tovalu").c_str(), 0700), 0);

  // A process without an endpoint (this test program has none).
  const std::string self = std::to_string(::getpid());
  const tChildResult none = tovalu({"inquire", self, "user/trace"}, runtime);
  EXPECT_EQ(none.exitCode, kNoEndpoint) << none.output;
  EXPECT_NE(none.output.find("no control endpoint"), std::string::npos) << none.output;

  // Usage faults are said before anything is sent.
  const tChildResult noText = tovalu({"attach", self, "user/trace"}, runtime);
  EXPECT_EQ(noText.exitCode, 1) << noText.output;
  EXPECT_NE(noText.output.find("needs option text"), std::string::npos) << noText.output;
  const tChildResult badTarget = tovalu({"inquire", self, "user/status"}, runtime);
  EXPECT_NE(badTarget.exitCode, 0);
  EXPECT_NE(badTarget.output.find("user/trace, user/assert, kernel/trace, kernel/assert"), std::string::npos)
      << badTarget.output;

  // An endpoint that accepts connections but never answers.
  const std::string path = runtime + "/tovalu/" + self + ".sock";
  const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  const tChildResult late = tovalu({"inquire", "--timeout", "200", self, "user/trace"}, runtime);
  EXPECT_EQ(late.exitCode, kTimeOut) << late.output;
  EXPECT_NE(late.output.find("did not answer within 200 ms"), std::string::npos) << late.output;
  ::close(silent);

  // Once nobody listens the file is a leftover: list removes it, and a request finds no endpoint.
  const std::string gone = runtime + "/tovalu/4294967294.sock";
  ::close(::creat(gone.c_str(), 0600));
  EXPECT_EQ(tovalu({"inquire", self, "user/trace"}, runtime).exitCode, kNoEndpoint);
  const tChildResult list = tovalu({"list"}, runtime);
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output, "");
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_NE(::access(gone.c_str(), F_OK), 0);
}

TEST(ControlProcess, AnotherUserIsRefusedAndChangesNothing) {
  const std::string setpriv = tovaluTest::findOnPath("setpriv");
  if (::geteuid() != 0 || setpriv.empty()) GTEST_SKIP() << "needs root and setpriv to run a client as another user";
  tovaluTest::tTempFolder folder("control");
  // The other user may reach the folder that holds the endpoint's folder, not the endpoint.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const std::string runtime = folder.path();
  const std::string before = tovalu({"inquire", child.pid(), "user/trace"}, runtime).output;

  const tChildResult refused =
      runChild(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", kCommand, "attach", child.pid(),
                         "user/trace", "--filter \"verbosity>=0\""},
               {"XDG_RUNTIME_DIR=" + runtime});
  if (!refused.started || refused.exitCode == 126)
    GTEST_SKIP() << "user 65534 cannot run the command from this build folder: " << refused.output;
  EXPECT_EQ(refused.exitCode, kRefused) << refused.output;
  EXPECT_NE(refused.output.find("refused access"), std::string::npos) << refused.output;
  EXPECT_EQ(tovalu({"inquire", child.pid(), "user/trace"}, runtime).output, before);

  // Past the folder and the file's mode (opened up here by root), the endpoint itself checks who
  // is calling: refused again, and said once on the debugger output.
  ASSERT_EQ(::chmod((runtime + "/tovalu").c_str(), 0711), 0);
  ASSERT_EQ(::chmod(child.socketPath().c_str(), 0666), 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const tChildResult checked =
        runChild(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", kCommand, "attach", child.pid(),
                           "user/trace", "--filter \"verbosity>=0\""},
                 {"XDG_RUNTIME_DIR=" + runtime});
    EXPECT_EQ(checked.exitCode, kRefused) << checked.output;
  }
  EXPECT_EQ(tovalu({"inquire", child.pid(), "user/trace"}, runtime).output, before);
  pause(50);
  EXPECT_EQ(count(child.trace(), "tick "), 0u);
  EXPECT_EQ(child.stop(), 0) << child.output();
  EXPECT_EQ(count(child.output(), "tovalu: control endpoint refused a connection of user 65534"), 1u)
      << child.output();
}

// A raw connection to the child's endpoint.
class tRawConnection {
 public:
  explicit tRawConnection(const std::string& path) : _fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(_fd);
      _fd = -1;
    }
    timeval limit = {10, 0};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~tRawConnection() {
    if (_fd >= 0) ::close(_fd);
  }
  bool connected() const { return _fd >= 0; }
  void send(const std::vector<std::uint8_t>& bytes) const {
    (void)::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // The result of the answer, or 1000 when the connection closed without one.
  std::int32_t answer() const {
    std::vector<std::uint8_t> bytes(tControlFrame::kMaxPayload + 4);
    std::size_t have = 0;
    for (;;) {
      const ssize_t n = ::recv(_fd, bytes.data() + have, bytes.size() - have, 0);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
      if (have >= 4 && have >= 4 + tControlFrame::readLength(bytes.data())) break;
    }
    tControlFrame::tAnswer decoded;
    if (have < 4 || !tControlFrame::decodeAnswer(bytes.data() + 4, have - 4, decoded)) return 1000;
    return decoded.result;
  }

 private:
  int _fd;
};

std::vector<std::uint8_t> frame(std::uint32_t operation, const std::string& target, const std::string& text) {
  std::vector<std::uint8_t> bytes(tControlFrame::requestFrameSize(target.size(), text.size()));
  tControlFrame::encodeRequest(operation, target.data(), target.size(), text.data(), text.size(), bytes.data(),
                               bytes.size());
  return bytes;
}

TEST(ControlProcess, HostileClientsGetAnAnswerOrAClosedConnection) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  ASSERT_EQ(tovalu({"attach", child.pid(), "user/trace", "--filter \"verbosity>=0\""}, folder.path()).exitCode, 0);
  ASSERT_TRUE(child.waitForMore("tick ", 0));

  {
    tRawConnection garbage(child.socketPath());
    ASSERT_TRUE(garbage.connected());
    garbage.send({12, 0, 0, 0, 'g', 'a', 'r', 'b', 'a', 'g', 'e', '!', '!', '!', '!', '!'});
    EXPECT_EQ(garbage.answer(), tControlFrame::kUnsupportedVersion);
  }
  {
    tRawConnection huge(child.socketPath());
    huge.send({0xff, 0xff, 0xff, 0x7f});
    EXPECT_EQ(huge.answer(), tControlFrame::kTooLarge);
  }
  {
    // Half a frame, then nothing: the connection's time runs out.
    std::vector<std::uint8_t> half = frame(tControlFrame::kInquire, "user/trace", "");
    half.resize(half.size() / 2);
    tRawConnection stalled(child.socketPath());
    stalled.send(half);
    EXPECT_EQ(stalled.answer(), tControlFrame::kTimeOut);
  }
  {
    // Half a frame, then the client goes away.
    std::vector<std::uint8_t> half = frame(tControlFrame::kConfigure, "user/trace", "--off");
    half.resize(half.size() - 3);
    tRawConnection gone(child.socketPath());
    gone.send(half);
  }
  {
    // A hundred connections at once, each asking once they are all open.
    std::vector<std::unique_ptr<tRawConnection>> many;
    for (int i = 0; i < 100; ++i) many.push_back(std::make_unique<tRawConnection>(child.socketPath()));
    const std::vector<std::uint8_t> ask = frame(tControlFrame::kInquire, "user/assert", "");
    for (const auto& c : many) {
      if (c->connected()) c->send(ask);
    }
    int answered = 0;
    int connected = 0;
    for (const auto& c : many) {
      if (!c->connected()) continue;
      ++connected;
      const std::int32_t result = c->answer();
      EXPECT_TRUE(result == tControlFrame::kOk || result == 1000) << result;
      if (result == tControlFrame::kOk) ++answered;
    }
    EXPECT_GT(connected, 0);
    EXPECT_GT(answered, 0);
  }

  // Still serving, still tracing, configuration unchanged by all of the above.
  const std::size_t ticks = count(child.trace(), "tick ");
  EXPECT_TRUE(child.waitForMore("tick ", ticks));
  const tChildResult inquire = tovalu({"inquire", child.pid(), "user/trace"}, folder.path());
  EXPECT_EQ(inquire.exitCode, 0);
  EXPECT_NE(inquire.output.find("--on "), std::string::npos) << inquire.output;
  EXPECT_EQ(child.stop(), 0) << child.output();
}

TEST(ControlProcess, ChildExitingWhileAClientIsConnectedEndsNormally) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  tRawConnection idle(child.socketPath());
  ASSERT_TRUE(idle.connected());
  idle.send({8, 0, 0});  // part of a length word: the endpoint is waiting for the rest
  EXPECT_EQ(child.stop(), 0) << child.output();
  EXPECT_NE(child.output().find("done"), std::string::npos) << child.output();
  EXPECT_NE(::access(child.socketPath().c_str(), F_OK), 0) << "the socket file is left behind";
}

// tovalu tail, running while the test goes on, its output in a file.
class tRunningTail {
 public:
  tRunningTail(const tovaluTest::tTempFolder& folder, const std::string& name, const std::string& pid)
      : _output(folder.file("tail-" + name)) {
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder.path();
    _pid = ::fork();
    if (_pid == 0) {
      const int out = ::open(_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::putenv(const_cast<char*>(runtime.c_str()));
      ::execl(kCommand.c_str(), kCommand.c_str(), "tail", pid.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~tRunningTail() {
    if (_exitCode == -2) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
  }
  std::string output() const { return readFile(_output); }
  bool waitFor(const std::string& piece) const {
    for (int i = 0; i < 500; ++i) {
      if (output().find(piece) != std::string::npos) return true;
      pause(10);
    }
    return false;
  }
  // Waits (bounded) for the command to end; its exit code, or -1 when it did not end by itself.
  int exitCode() {
    for (int i = 0; i < 500 && _exitCode == -2; ++i) {
      int status = 0;
      if (::waitpid(_pid, &status, WNOHANG) == _pid)
        _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      else
        pause(10);
    }
    return _exitCode == -2 ? -1 : _exitCode;
  }

 private:
  std::string _output;
  pid_t _pid = -1;
  int _exitCode = -2;
};

// A tail beyond what the process serves is refused with its reason; the ones attached go on.
TEST(ControlProcess, TailsBeyondTheLimitAreRefused) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "numbered");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  std::vector<std::unique_ptr<tRunningTail>> tails;
  for (int i = 0; i < 4; ++i) {
    tails.push_back(std::make_unique<tRunningTail>(folder, std::to_string(i), child.pid()));
    ASSERT_TRUE(tails.back()->waitFor("] waiting ")) << tails.back()->output();
  }
  const tChildResult refused = tovalu({"tail", child.pid()}, folder.path());
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_NE(refused.output.find("serves no more tails"), std::string::npos) << refused.output;
  const tChildResult limited = tovalu({"tail", child.pid(), "--timeout", "1"}, folder.path());
  EXPECT_EQ(limited.exitCode, 1) << limited.output;
  EXPECT_EQ(child.stop(), 0) << child.output();
  for (auto& tail : tails) EXPECT_EQ(tail->exitCode(), 0) << tail->output();
}

// --lines and --timeout end a tail by themselves, and the tail's place is free again.
TEST(ControlProcess, TailStopsAfterItsLinesOrItsTime) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "numbered");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const tChildResult lines = tovalu({"tail", child.pid(), "--lines", "3"}, folder.path());
  EXPECT_EQ(lines.exitCode, 0) << lines.output;
  EXPECT_EQ(count(lines.output, "] waiting "), 3u) << lines.output;
  EXPECT_EQ(count(lines.output, "\n"), 3u) << lines.output;
  const auto start = std::chrono::steady_clock::now();
  const tChildResult timed = tovalu({"tail", child.pid(), "--timeout", "1"}, folder.path());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(timed.exitCode, 0) << timed.output;
  EXPECT_GT(count(timed.output, "] waiting "), 10u) << timed.output;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(5));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tovalu({"tail", child.pid(), "--lines", "1"}, folder.path()).exitCode, 0) << i;
  }
  EXPECT_EQ(child.stop(), 0) << child.output();
}

}  // namespace
