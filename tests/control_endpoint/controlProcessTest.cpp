// A running child configured from outside with the tovalu command: its lines appear when a
// remote filter lets them, push and pop restore, other users are refused, hostile clients do not
// stop it, and it leaves no socket file when it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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

// Forks a child program and configures it by running the real command as a separate process; both
// get the same XDG_RUNTIME_DIR and so meet at the same socket file. The results are read from
// outside: exit codes, printed text, the child's trace and output files, and whether the socket
// file exists. A test waits for the endpoint before it sends commands, and calls stop to have the
// child's own exit checked. Nothing signals these events to the test, so the waits poll. Raw
// connections go round the command to send bytes that it would not send.
const std::string kChild = TOVALU_CONTROL_CHILD;
const std::string kCommand = TOVALU_COMMAND;

// Exit codes of the command.
constexpr int kNoEndpoint = 2;
constexpr int kRefused = 3;
constexpr int kTimeOut = 4;
constexpr int kUsage = 64;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using tovaluTest::readFile;
std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  // The search goes on after each match, so overlapping matches count once. The piece must not be
  // empty, or the search would stay at the same place.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// The child, running while the test talks to it. Every wait is a bounded number of short pauses.
class tRunningChild {
 public:
  tRunningChild(const tovaluTest::tTempFolder& folder, const std::string& mode,
                const std::string& extraEnvironment = "", const std::string& program = kChild, uid_t user = 0,
                bool switchUser = false)
      : _stop(folder.file("stop-" + mode)),
        _trace(folder.file("trace-" + mode + ".log")),
        _runtime(folder.path()),
        _output(folder.file("output-" + mode)) {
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
      if (switchUser &&
          (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
        ::_exit(126);
      ::execl(program.c_str(), program.c_str(), mode.c_str(), _stop.c_str(), static_cast<char*>(nullptr));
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
  // Reads the whole file again on each call, so it sees what the child has written up to now.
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
  // Waits until the child's output holds piece.
  bool waitForOutput(const std::string& piece) const {
    for (int i = 0; i < 500; ++i) {
      if (output().find(piece) != std::string::npos) return true;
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
  // The starting count is taken only after the pause, so a late line cannot be mistaken for one
  // that passed the new configuration.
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
  // Starting from no lines at all, each tick seen later must come from the remote change.
  EXPECT_EQ(count(child.trace(), "tick "), 0u) << "the default filter rejects verbosity 50";

  // Pushed before the change, because the pop further down can only return to a saved state.
  ASSERT_EQ(tovalu({"push", child.pid(), "user/trace"}, runtime).exitCode, 0);
  // The option text travels as one argument here, with the inner quotes as part of it. The test of
  // the assertions passes its options as separate arguments.
  const tChildResult attach = tovalu({"attach", child.pid(), "user/trace", "--filter \"verbosity>=0\""}, runtime);
  ASSERT_EQ(attach.exitCode, 0) << attach.output;
  EXPECT_TRUE(child.waitForMore("tick ", 3)) << child.trace();

  const tChildResult changed = tovalu({"inquire", child.pid(), "user/trace"}, runtime);
  ASSERT_EQ(changed.exitCode, 0) << changed.output;
  EXPECT_NE(changed.output.find("--filter \"verbosity>=0\""), std::string::npos) << changed.output;

  ASSERT_EQ(tovalu({"pop", child.pid(), "user/trace"}, runtime).exitCode, 0);
  // Popping re-applies the saved text, whose "--calibrate" measures again: the rest is the same.
  const auto uncalibrated = [](const std::string& text) { return text.substr(0, text.find(" --calibrate")); };
  // The comparison stops at " --calibrate", and options after it are not compared. In a text
  // without it, find returns npos and substr keeps everything.
  EXPECT_EQ(uncalibrated(tovalu({"inquire", child.pid(), "user/trace"}, runtime).output),
            uncalibrated(original.output));
  expectNoMore(child, "tick ");

  // The child has to be gone before the socket file is looked for, since it removes the file only
  // when it ends.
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
  const tChildResult attach =
      tovalu({"attach", child.pid(), "user/assert", "--category", "remote", "--checks", "off"}, runtime);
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
  // There should be no endpoint to wait for, so the child's own "ready" line serves as the sign.
  // Without it, the missing socket file could just mean that the child has not started up yet.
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
  // Each endpoint's line: process id, user, program.
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(list.output.find(child.pid() + "\t" + user->pw_name + "\tcontrol_child\n"), std::string::npos)
      << list.output;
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
  EXPECT_EQ(noText.exitCode, kUsage) << noText.output;
  EXPECT_NE(noText.output.find("needs option text"), std::string::npos) << noText.output;
  const tChildResult badTarget = tovalu({"inquire", self, "user/status"}, runtime);
  EXPECT_EQ(badTarget.exitCode, kUsage);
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

  // Once nobody listens the socket file is a leftover: list removes it, and a request finds no
  // endpoint. A file that is not a socket is nobody's endpoint: list says so and leaves it.
  const std::string gone = runtime + "/tovalu/4294967294.sock";
  const int unlistened = ::socket(AF_UNIX, SOCK_STREAM, 0);
  std::strcpy(address.sun_path, gone.c_str());
  ASSERT_EQ(::bind(unlistened, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(unlistened);
  const std::string plain = runtime + "/tovalu/4294967293.sock";
  ::close(::creat(plain.c_str(), 0600));
  EXPECT_EQ(tovalu({"inquire", self, "user/trace"}, runtime).exitCode, kNoEndpoint);
  const tChildResult list = tovalu({"list"}, runtime);
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output.find(self + "\t"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find(plain + " is not a socket: not listed"), std::string::npos) << list.output;
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_NE(::access(gone.c_str(), F_OK), 0);
  EXPECT_EQ(::access(plain.c_str(), F_OK), 0);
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
  int fd() const { return _fd; }
  void send(const std::vector<std::uint8_t>& bytes) const {
    (void)::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // The bytes of the first frame that arrives, as far as they arrive.
  std::vector<std::uint8_t> answerFrame() const {
    std::vector<std::uint8_t> bytes(tControlFrame::kMaxPayload + 4);
    std::size_t have = 0;
    for (;;) {
      const ssize_t n = ::recv(_fd, bytes.data() + have, bytes.size() - have, 0);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
      if (have >= 4 && have >= 4 + tControlFrame::readLength(bytes.data())) break;
    }
    bytes.resize(have);
    return bytes;
  }
  // The result of the answer, or 1000 when the connection closed without one.
  std::int32_t answer() const {
    const std::vector<std::uint8_t> bytes = answerFrame();
    tControlFrame::tAnswer decoded;
    if (bytes.size() < 4 || !tControlFrame::decodeAnswer(bytes.data() + 4, bytes.size() - 4, decoded)) return 1000;
    return decoded.result;
  }

 private:
  int _fd;
};

// Returns the whole frame with its length word, so tests can cut it at a chosen byte. The fields
// must keep within the protocol's limits, since the encoder's result is not checked.
std::vector<std::uint8_t> frame(std::uint32_t operation, const std::string& target, const std::string& text) {
  std::vector<std::uint8_t> bytes(tControlFrame::requestFrameSize(target.size(), text.size()));
  tControlFrame::encodeRequest(operation, target.data(), target.size(), text.data(), text.size(), bytes.data(),
                               bytes.size());
  return bytes;
}

// What the endpoint at path answers a raw request sent by another user (a forked client that
// switched to that user): the negated result, or 1000 when there was no answer.
int answerAsUser(uid_t user, const std::string& path, const std::vector<std::uint8_t>& request) {
  const pid_t client = ::fork();
  if (client == 0) {
    if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0) ::_exit(200);
    const tRawConnection connection(path);
    if (!connection.connected()) ::_exit(201);
    connection.send(request);
    const std::int32_t result = connection.answer();
    ::_exit(result == 1000 ? 250 : -result);
  }
  int status = 0;
  if (client < 0 || ::waitpid(client, &status, 0) != client || !WIFEXITED(status)) return 1000;
  return WEXITSTATUS(status) == 250 ? 1000 : -WEXITSTATUS(status);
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

  const tChildResult refused = runChild(setpriv,
                                        {"--reuid=65534", "--regid=65534", "--clear-groups", kCommand, "attach",
                                         child.pid(), "user/trace", "--filter \"verbosity>=0\""},
                                        {"XDG_RUNTIME_DIR=" + runtime});
  if (!refused.started || refused.exitCode == 126)
    GTEST_SKIP() << "user 65534 cannot run the command from this build folder: " << refused.output;
  EXPECT_EQ(refused.exitCode, kRefused) << refused.output;
  EXPECT_NE(refused.output.find("process " + child.pid() + " belongs to root; only that user or root may configure it"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(tovalu({"inquire", child.pid(), "user/trace"}, runtime).output, before);

  // Past the folder and the file's mode (opened up here by root) and without the command's own
  // checks, the endpoint itself checks who is calling: refused again, and said once on the
  // debugger output.
  ASSERT_EQ(::chmod((runtime + "/tovalu").c_str(), 0711), 0);
  ASSERT_EQ(::chmod(child.socketPath().c_str(), 0666), 0);
  const std::vector<std::uint8_t> change = frame(tControlFrame::kConfigure, "user/trace", "--filter \"verbosity>=0\"");
  const std::vector<std::uint8_t> tail = frame(tControlFrame::kTail, "", "");
  for (const std::vector<std::uint8_t>* request : {&change, &tail}) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(answerAsUser(65534, child.socketPath(), *request), tControlFrame::kRefused);
    }
  }
  ASSERT_EQ(::chmod((runtime + "/tovalu").c_str(), 0700), 0);
  EXPECT_EQ(tovalu({"inquire", child.pid(), "user/trace"}, runtime).output, before);
  pause(50);
  EXPECT_EQ(count(child.trace(), "tick "), 0u);
  EXPECT_EQ(child.stop(), 0) << child.output();
  EXPECT_EQ(count(child.output(), "tovalu: control endpoint refused a connection of user 65534"), 1u) << child.output();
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
    // A tail asked for in the earlier protocol version is refused in that version's layout
    // (version, result, text), and no stream follows.
    std::vector<std::uint8_t> earlier = frame(tControlFrame::kTail, "", "");
    tControlFrame::writeLength(earlier.data() + tControlFrame::kLengthSize, tControlFrame::kFirstVersion);
    tRawConnection old(child.socketPath());
    ASSERT_TRUE(old.connected());
    old.send(earlier);
    const std::vector<std::uint8_t> bytes = old.answerFrame();
    const std::string why = "protocol version 1, expected 2";
    ASSERT_EQ(bytes.size(), 4u + tControlFrame::kAnswerHeader + why.size());
    EXPECT_EQ(tControlFrame::readLength(bytes.data() + 4), tControlFrame::kFirstVersion);
    EXPECT_EQ(static_cast<std::int32_t>(tControlFrame::readLength(bytes.data() + 8)),
              tControlFrame::kUnsupportedVersion);
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.end()), why);
    std::uint8_t more = 0;
    EXPECT_EQ(::recv(old.fd(), &more, 1, 0), 0) << "something followed the refusal";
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
  // The connection stays open while the child is told to stop, so the endpoint has to give up a
  // read that would not finish by itself.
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
      if (::waitpid(_pid, &status, WNOHANG) == _pid) _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      else pause(10);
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

// A listening socket at path, standing in for one that someone else put there.
class tFakeListener {
 public:
  explicit tFakeListener(const std::string& path)
      : _path(path), _fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    _listening = ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(_fd, 4) == 0;
  }
  ~tFakeListener() {
    ::close(_fd);
    ::unlink(_path.c_str());
  }
  bool listening() const { return _listening; }
  // -1 when nobody connected; else how many bytes the first connection sent before it closed.
  long received() const {
    const int connection = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return -1;
    timeval limit = {2, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    long total = 0;
    char bytes[4096];
    for (ssize_t n; (n = ::recv(connection, bytes, sizeof bytes, 0)) > 0;) total += n;
    ::close(connection);
    return total;
  }

 private:
  std::string _path;
  int _fd;
  bool _listening = false;
};

std::string accountOf(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry != nullptr ? std::string(entry->pw_name) : std::to_string(user);
}

// Someone else makes the folder of root's endpoints first and listens in it: the process refuses
// the folder and says why, the command refuses to talk to anyone there and sends nothing.
TEST(ControlProcess, AFolderMadeFirstByAnotherUserIsRefusedAndNothingIsSent) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  tovaluTest::tTempFolder folder("control");
  const std::string squatted = folder.file("tovalu");
  ASSERT_EQ(::mkdir(squatted.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(squatted.c_str(), 0755), 0);
  ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForOutput("ready")) << child.output();
  EXPECT_EQ(count(child.output(), "tovalu: control endpoint not opened: " + squatted +
                                      " belongs to user 65534; it must be a folder of user 0 with mode 0700\n"),
            1u)
      << child.output();

  tFakeListener impostor(child.socketPath());
  ASSERT_TRUE(impostor.listening());
  ASSERT_EQ(::chown(child.socketPath().c_str(), 65534, 65534), 0);
  const std::string refusal = squatted + " belongs to user " + accountOf(65534) + ", not to root: not connecting";
  const std::vector<std::vector<std::string>> commands = {
      {"attach", child.pid(), "user/trace", "--filter", "verbosity>=0"},
      {"inquire", child.pid(), "user/trace"},
      {"push", child.pid(), "user/assert"},
      {"tail", child.pid(), "--timeout", "1"},
  };
  for (const std::vector<std::string>& command : commands) {
    const tChildResult refused = tovalu(command, folder.path());
    EXPECT_EQ(refused.exitCode, kRefused) << command[0] << ": " << refused.output;
    EXPECT_NE(refused.output.find(refusal), std::string::npos) << command[0] << ": " << refused.output;
  }
  const tChildResult list = tovalu({"list"}, folder.path());
  EXPECT_EQ(list.output.find(child.pid() + "\t"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find(squatted + " belongs to user " + accountOf(65534) + ", not to root: not listed"),
            std::string::npos)
      << list.output;
  EXPECT_EQ(impostor.received(), -1) << "the command connected to the impostor";
  EXPECT_EQ(child.stop(), 0) << child.output();
}

// A socket at the expected path that another process serves (here: this test, for a child
// without an endpoint), or a folder of the right user open to others: refused, nothing is sent.
TEST(ControlProcess, APlantedSocketIsNeverSpokenTo) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace", "TVL_CONTROL=off");
  ASSERT_TRUE(child.waitForOutput("ready")) << child.output();
  const std::string endpoints = folder.file("tovalu");
  ASSERT_EQ(::mkdir(endpoints.c_str(), 0700), 0);
  const std::string self = std::to_string(::getpid());
  const std::string user = accountOf(::geteuid());
  const std::string who = ::geteuid() == 0 ? "root" : "user " + user;

  struct tCase {
    mode_t folderMode;
    std::string refusal;
    long received;  // what the planted socket got: -1 no connection, 0 a connection that sent nothing
  };
  const tCase cases[] = {
      {0700,
       child.socketPath() + " is served by process " + self + " of " + who + ", not by process " + child.pid() +
           " of " + who + ": not connecting",
       0},
      {0755, endpoints + " has mode 0755, not 0700: not connecting", -1},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"attach", "--timeout", "1000", child.pid(), "user/trace", "--filter", "verbosity>=0"},
      {"tail", child.pid(), "--timeout", "1"},
  };
  for (const tCase& c : cases) {
    ASSERT_EQ(::chmod(endpoints.c_str(), c.folderMode), 0);
    for (const std::vector<std::string>& command : commands) {
      tFakeListener planted(child.socketPath());
      ASSERT_TRUE(planted.listening());
      const tChildResult refused = tovalu(command, folder.path());
      EXPECT_EQ(refused.exitCode, kRefused) << command[0] << ": " << refused.output;
      EXPECT_NE(refused.output.find(c.refusal), std::string::npos) << command[0] << ": " << refused.output;
      EXPECT_EQ(planted.received(), c.received) << command[0] << ": " << c.refusal;
    }
  }
  EXPECT_EQ(child.stop(), 0) << child.output();
}

// A folder of endpoints that is a symbolic link is not followed: nothing behind it is listed or
// removed.
TEST(ControlProcess, ListFollowsNoLinkAndRemovesNothingBehindOne) {
  tovaluTest::tTempFolder folder("control");
  const std::string elsewhere = folder.file("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  const std::string leftover = elsewhere + "/4294967294.sock";
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, leftover.c_str());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(socket);
  const std::string plain = elsewhere + "/4294967293.sock";
  ::close(::creat(plain.c_str(), 0600));
  ASSERT_EQ(::symlink(elsewhere.c_str(), folder.file("tovalu").c_str()), 0);

  const tChildResult list = tovalu({"list"}, folder.path());
  EXPECT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find(folder.file("tovalu") + " is a symbolic link: not listed, nothing removed"),
            std::string::npos)
      << list.output;
  EXPECT_EQ(::access(leftover.c_str(), F_OK), 0) << "list removed a file behind a link";
  EXPECT_EQ(::access(plain.c_str(), F_OK), 0) << "list removed a file behind a link";
}

// Texts a process serves (its configuration, its program name) reach the terminal escaped.
TEST(ControlProcess, ReceivedTextReachesTheTerminalEscaped) {
  tovaluTest::tTempFolder folder("control");
  const std::string hostile = "\x1b]0;TITLE\x07\x1b[2J";
  const std::string escaped = "\\u{1B}]0;TITLE\\u{7}\\u{1B}[2J";
  const std::string program = folder.file("child" + hostile);
  {
    std::ifstream from(kChild, std::ios::binary);
    std::ofstream to(program, std::ios::binary);
    to << from.rdbuf();
  }
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  tRunningChild child(folder, "trace", "TVL_TRACE_CONFIG=--destination file " + folder.file("trace" + hostile + ".log"),
                      program);
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();

  const tChildResult inquire = tovalu({"inquire", child.pid(), "user/trace"}, folder.path());
  EXPECT_EQ(inquire.exitCode, 0) << inquire.output;
  EXPECT_NE(inquire.output.find("--destination file " + folder.file("trace" + escaped + ".log")), std::string::npos)
      << inquire.output;
  EXPECT_EQ(inquire.output.find('\x1b'), std::string::npos) << inquire.output;

  const tChildResult list = tovalu({"list"}, folder.path());
  EXPECT_NE(list.output.find(child.pid() + "\t" + accountOf(::geteuid()) + "\tchild" + escaped + "\n"),
            std::string::npos)
      << list.output;
  EXPECT_EQ(list.output.find('\x1b'), std::string::npos) << list.output;
  EXPECT_EQ(child.stop(), 0) << child.output();
}

// What a remote configure, push or pop did not do comes back to the command, every time, and
// makes its exit code 1.
TEST(ControlProcess, AttachSaysWhatWasNotAppliedEveryTime) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const std::string runtime = folder.path();
  struct tCase {
    std::vector<std::string> arguments;
    std::vector<std::string> said;
  };
  const tCase cases[] = {
      {{"attach", child.pid(), "user/trace", "--filtr \"verbosity>=0\""},
       {"tovalu: user/trace: unknown option \"--filtr\" is ignored\n"}},
      {{"attach", child.pid(), "user/trace", "--destination", "file", "/no/such/dir/x.log"},
       {"/no/such/dir/x.log couldn't be opened: No such file or directory",
        "Trace destination couldn't be opened! Trace destination remains unchanged."}},
      {{"pop", child.pid(), "user/assert"}, {"tovalu: user/assert: popConfiguration: no configuration was pushed"}},
  };
  for (const tCase& c : cases) {
    // The process's own debugger output says a finding once; the answers say it each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const tChildResult result = tovalu(c.arguments, runtime);
      EXPECT_EQ(result.exitCode, 1) << c.arguments[0] << " " << attempt << ": " << result.output;
      for (const std::string& piece : c.said)
        EXPECT_NE(result.output.find(piece), std::string::npos) << attempt << ": " << result.output;
    }
  }
  // Done whole: exit 0, nothing ignored; a pop says the destination switch it makes.
  const tChildResult push = tovalu({"push", child.pid(), "user/trace"}, runtime);
  EXPECT_EQ(push.exitCode, 0) << push.output;
  EXPECT_EQ(push.output, "");
  const tChildResult pop = tovalu({"pop", child.pid(), "user/trace"}, runtime);
  EXPECT_EQ(pop.exitCode, 0) << pop.output;
  EXPECT_EQ(pop.output, "Switching trace destination to File = " + runtime + "/trace-trace.log\n");
  EXPECT_EQ(child.stop(), 0) << child.output();
}

// Each word after the target reaches the grammar as one token: a filter with blanks, typed in
// shell quotes, is applied whole.
TEST(ControlProcess, ShellQuotedWordsArriveAsTyped) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const std::string runtime = folder.path();
  const tChildResult attach =
      tovalu({"attach", child.pid(), "user/trace", "--filter", "verbosity>=0 && compname==child", "--timestamp", "on"},
             runtime);
  EXPECT_EQ(attach.exitCode, 0) << attach.output;
  EXPECT_EQ(attach.output, "");
  const tChildResult inquire = tovalu({"inquire", child.pid(), "user/trace"}, runtime);
  EXPECT_NE(inquire.output.find("--timestamp on"), std::string::npos) << inquire.output;
  EXPECT_NE(inquire.output.find("--filter \"verbosity>=0 && compname==child\""), std::string::npos) << inquire.output;
  EXPECT_TRUE(child.waitForMore("tick ", 0)) << child.trace();

  // A word that cannot be one token is refused before anything is sent.
  const tChildResult unjoinable =
      tovalu({"attach", child.pid(), "user/trace", "--filter", "compname==\"my driver\" && x"}, runtime);
  EXPECT_EQ(unjoinable.exitCode, kUsage) << unjoinable.output;
  EXPECT_NE(unjoinable.output.find("cannot reach the library as one token"), std::string::npos) << unjoinable.output;
  EXPECT_EQ(child.stop(), 0) << child.output();
}

// The attach examples of docs/control.md and of `tovalu attach --help`, run as a shell runs them.
TEST(ControlProcess, DocumentedAttachExamplesWork) {
  tovaluTest::tTempFolder folder("control");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  std::vector<std::string> examples;
  const auto collect = [&examples](const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t at = line.find("tovalu attach 4242 ");
      if (at != std::string::npos) examples.push_back(line.substr(at));
    }
  };
  collect(readFile(std::string(TOVALU_SOURCE_DIR) + "/docs/control.md"));
  const std::size_t fromDocs = examples.size();
  collect(tovalu({"attach", "--help"}, folder.path()).output);
  ASSERT_GE(fromDocs, 3u);
  ASSERT_GE(examples.size() - fromDocs, 3u);
  for (std::string example : examples) {
    const std::string original = example;
    example.replace(0, std::strlen("tovalu attach 4242"), "\"$TOVALU\" attach " + child.pid());
    const tChildResult run =
        runChild("/bin/sh", {"-c", example}, {"TOVALU=" + kCommand, "XDG_RUNTIME_DIR=" + folder.path()});
    EXPECT_EQ(run.exitCode, 0) << original << "\n" << run.output;
    EXPECT_EQ(run.output, "") << original;
  }
  const std::string trace = tovalu({"inquire", child.pid(), "user/trace"}, folder.path()).output;
  EXPECT_NE(trace.find("--filter \"verbosity>=0"), std::string::npos) << trace;
  const std::string assertions = tovalu({"inquire", child.pid(), "user/assert"}, folder.path()).output;
  EXPECT_NE(assertions.find("--category net"), std::string::npos) << assertions;
  EXPECT_EQ(child.stop(), 0) << child.output();
}

// The command finds an endpoint by the process id wherever the process put it: here under an
// XDG_RUNTIME_DIR that the command's environment does not name.
TEST(ControlProcess, AnEndpointUnderAnotherRuntimeFolderIsFoundByItsProcessId) {
  tovaluTest::tTempFolder folder("control");
  tovaluTest::tTempFolder elsewhere("control-shell");
  tRunningChild child(folder, "trace");
  ASSERT_TRUE(child.waitForEndpoint()) << child.output();
  const tChildResult inquire = tovalu({"inquire", child.pid(), "user/trace"}, elsewhere.path());
  EXPECT_EQ(inquire.exitCode, 0) << inquire.output;
  EXPECT_NE(inquire.output.find("--filter \"verbosity>=100\""), std::string::npos) << inquire.output;
  const tChildResult list = tovalu({"list"}, elsewhere.path());
  EXPECT_NE(list.output.find(child.pid() + "\t" + accountOf(::geteuid()) + "\tcontrol_child\n"), std::string::npos)
      << list.output;

  // Not found: the message names every folder searched, and why each did not serve.
  EXPECT_EQ(child.stop(), 0) << child.output();
  tovaluTest::tTempFolder closedFolder("control");
  ASSERT_EQ(::mkdir(closedFolder.file("tovalu").c_str(), 0700), 0);
  tRunningChild closed(closedFolder, "trace", "TVL_CONTROL=off");
  ASSERT_TRUE(closed.waitForOutput("ready")) << closed.output();
  const tChildResult none = tovalu({"inquire", closed.pid(), "user/trace"}, elsewhere.path());
  EXPECT_EQ(none.exitCode, kNoEndpoint) << none.output;
  EXPECT_NE(none.output.find("searched " + closedFolder.file("tovalu") + " (no " + closed.pid() + ".sock)"),
            std::string::npos)
      << none.output;
  EXPECT_NE(none.output.find(elsewhere.file("tovalu") + " (missing)"), std::string::npos) << none.output;
}

// Root reaches and lists the endpoint of a process of another user.
TEST(ControlProcess, RootReachesAndListsAnotherUsersProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  tovaluTest::tTempFolder folder("control");
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.path().c_str(), 65534, 65534), 0);
  tRunningChild child(folder, "trace", "", kChild, 65534, true);
  if (!child.waitForEndpoint())
    GTEST_SKIP() << "user 65534 cannot run the child from this build folder: " << child.output();
  tovaluTest::tTempFolder shell("control-root");
  const tChildResult inquire = tovalu({"inquire", child.pid(), "user/trace"}, shell.path());
  EXPECT_EQ(inquire.exitCode, 0) << inquire.output;
  EXPECT_NE(inquire.output.find("--filter \"verbosity>=100\""), std::string::npos) << inquire.output;
  const tChildResult attach = tovalu({"attach", child.pid(), "user/trace", "--filter", "verbosity>=0"}, shell.path());
  EXPECT_EQ(attach.exitCode, 0) << attach.output;
  EXPECT_TRUE(child.waitForMore("tick ", 0)) << child.trace();
  const tChildResult list = tovalu({"list"}, shell.path());
  EXPECT_NE(list.output.find(child.pid() + "\t" + accountOf(65534) + "\tcontrol_child\n"), std::string::npos)
      << list.output;
  EXPECT_EQ(child.stop(), 0) << child.output();
}

}  // namespace
