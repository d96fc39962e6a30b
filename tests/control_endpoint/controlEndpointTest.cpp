// The control endpoint inside one process: opened and closed by the component, reached through
// the client the tovalu command uses, and remote configuration while threads trace.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/configurationApi.h"
#include "control/controlEndpoint.h"
#include "control/tControlAddress.h"
#include "control/tControlClient.h"
#include "control/tControlFrame.h"
#include "control/tTailStream.h"
#include "moxuTesting.h"
#include "tEnvironment.h"
#include "tTempFolder.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

using nTOVAL100::tControlAddress;
using nTOVAL100::tControlClient;
using nTOVAL100::tControlFrame;
using nTOVAL100::tStatus2;

namespace {

// Runs the control endpoint inside the test process and talks to it through the client, so both
// ends share one process id and one configuration. What a remote request reports is compared with
// what the local configuration API reports for the same target. The fixture points XDG_RUNTIME_DIR
// at a temporary folder before a test opens anything, and closes the endpoint afterwards. Trace
// and assert settings belong to the whole process, so the first test pushes before its remote
// change and pops after it. The last test mixes remote calls, local calls and tracing threads, and
// ends those threads before it takes their destination away.
constexpr unsigned int kTimeOutMs = 10000;

// Every test has the endpoint's folder in a temporary folder of its own (POSIX systems).
class ControlEndpoint : public ::testing::Test {
 protected:
  ControlEndpoint() : _folder("control"), _runtime("XDG_RUNTIME_DIR", _folder.path().c_str()) {}
  // The body runs before the members are destroyed, so the endpoint closes while its folder and
  // the variable still exist. It also runs after a failed ASSERT and after tests that have closed
  // the endpoint already, so closing twice has to be harmless.
  ~ControlEndpoint() override { nTOVAL100::closeControlEndpoint(); }

  // The outcome tells whether an answer came at all; reply.result is the endpoint's own verdict. A
  // refused target therefore gives kAnswered together with a result such as kUnknownTarget, and
  // the tests check the two separately.
  static tControlClient::tOutcome ask(std::uint32_t operation, const std::string& target, const std::string& text,
                                      tControlClient::tReply& reply) {
    return tControlClient::request(tControlAddress::currentProcessId(), operation, target, text, kTimeOutMs, reply);
  }
  // Uses EXPECT because ASSERT works only in functions returning void. After a failure it still
  // returns whatever text the reply holds.
  static std::string inquired(const std::string& target) {
    tControlClient::tReply reply;
    EXPECT_EQ(ask(tControlFrame::kInquire, target, "", reply), tControlClient::kAnswered);
    EXPECT_EQ(reply.result, tControlFrame::kOk);
    return reply.text;
  }
  static std::string local(const char* target) {
    const unsigned long handle = nTOVAL100::acquireInstance(target);
    // The first inquire call has no buffer and only learns the size; the second fills a string of
    // that size.
    unsigned int needed = 0;
    nTOVAL100::inquire(handle, nullptr, 0, &needed);
    std::string text(needed, '\0');
    if (needed > 0) nTOVAL100::inquire(handle, &text[0], needed, nullptr);
    nTOVAL100::releaseInstance(handle);
    // Going through c_str() ends the text at its first NUL. Without this, NUL bytes left in the
    // buffer would count as part of the string and the comparison with a remote text would fail.
    return text.c_str();
  }
  std::string endpointPath() const {
    char path[tControlAddress::kMaxPath];
    EXPECT_TRUE(tControlAddress::endpoint(tControlAddress::currentProcessId(), path, sizeof path));
    return path;
  }

  // The order matters: the folder is made first because its path goes into the variable, and it is
  // destroyed last.
  tovaluTest::tTempFolder _folder;
  tovaluTest::tScopedEnvironment _runtime;
};

// The process-wide trace writing into a buffer of its own, every verbosity let through, and the
// endpoint open, for as long as it lives; then the trace is as it was and the endpoint closed.
class tTracedEndpoint {
 public:
  tTracedEndpoint()
      : _buffer(1 << 12, '\0'),
        _lines(&_buffer[0], _written, static_cast<long>(_buffer.size()), nullptr),
        _trace(nTOVAL100::tTrace::getInstance()) {
    _trace.pushConfiguration();
    _trace.configure("--filter \"verbosity>=0\"");
    _previous = _trace.setDestination(_lines);
    nTOVAL100::openControlEndpoint(status);
  }
  ~tTracedEndpoint() {
    nTOVAL100::closeControlEndpoint();
    _trace.setDestination(*_previous);
    _trace.popConfiguration();
  }
  tStatus2 status;

 private:
  std::string _buffer;
  long _written = 0;
  nTOVAL100::tCTFTraceDestination _lines;
  nTOVAL100::tTrace& _trace;
  nTOVAL100::iTraceDestination* _previous = nullptr;
};

TEST_F(ControlEndpoint, ServesTheConfigurationApiUntilClosed) {
  tControlClient::tReply reply;
  EXPECT_EQ(ask(tControlFrame::kIdentify, "", "", reply), tControlClient::kNoEndpoint);

  tStatus2 status;
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_TRUE(nTOVAL100::controlEndpointIsOpen());
  nTOVAL100::openControlEndpoint(status);  // already open: stays as it is
  EXPECT_EQ(status.getCode(), 0);

  ASSERT_EQ(ask(tControlFrame::kIdentify, "", "", reply), tControlClient::kAnswered);
  EXPECT_NE(reply.text.find("control_endpoint_test"), std::string::npos) << reply.text;

  // A remote change is the same change as a local one: same inquire text, same saved state.
  const std::string before = local("user/assert");
  EXPECT_EQ(inquired("user/assert"), before);
  ASSERT_EQ(ask(tControlFrame::kPush, "user/assert", "", reply), tControlClient::kAnswered);
  ASSERT_EQ(ask(tControlFrame::kConfigure, "user/assert", "--category default --exceptions off", reply),
            tControlClient::kAnswered);
  EXPECT_EQ(reply.result, tControlFrame::kOk);
  const std::string changed = local("user/assert");
  EXPECT_NE(changed.find("--category default --terminate off --break on --preconditions on --postconditions on"
                         " --classinvariants on --loopinvariants on --checks on --exceptions off"),
            std::string::npos)
      << changed;
  EXPECT_EQ(inquired("user/assert"), changed);
  ASSERT_EQ(ask(tControlFrame::kPop, "user/assert", "", reply), tControlClient::kAnswered);
  EXPECT_EQ(local("user/assert"), before);

  // The kernel twin's services are reached the same way.
  EXPECT_EQ(inquired("kernel/assert"), local("kernel/assert"));

  EXPECT_EQ(ask(tControlFrame::kInquire, "user/status", "", reply), tControlClient::kAnswered);
  EXPECT_EQ(reply.result, tControlFrame::kUnknownTarget);

#if !defined(_WIN32)
  struct stat info {};
  ASSERT_EQ(::stat(endpointPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif

  nTOVAL100::closeControlEndpoint();
  EXPECT_FALSE(nTOVAL100::controlEndpointIsOpen());
  EXPECT_EQ(ask(tControlFrame::kIdentify, "", "", reply), tControlClient::kNoEndpoint);
#if !defined(_WIN32)
  EXPECT_NE(::access(endpointPath().c_str(), F_OK), 0) << "the socket file is left behind";
#endif

  // It opens again after a close.
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(ask(tControlFrame::kIdentify, "", "", reply), tControlClient::kAnswered);
}

TEST_F(ControlEndpoint, AStatusHoldingAnErrorOpensNothing) {
  tStatus2 status;
  status.setCode(-1, "test", "test", 1);
  nTOVAL100::openControlEndpoint(status);
  EXPECT_FALSE(nTOVAL100::controlEndpointIsOpen());
  EXPECT_EQ(status.getCode(), -1);
}

#if !defined(_WIN32)
// The folder must be this user's and closed to everyone else; anything else is refused and the
// endpoint is not made.
TEST_F(ControlEndpoint, FolderOfAnotherOwnerOrLooserModeIsRefused) {
  const std::string folder = _folder.file("tovalu");
  const std::string elsewhere = _folder.file("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  struct tCase {
    const char* what;
    void (*make)(const std::string& folder, const std::string& elsewhere);
  };
  const tCase cases[] = {
      {"has mode 0755",
       [](const std::string& f, const std::string&) { ::mkdir(f.c_str(), 0700), ::chmod(f.c_str(), 0755); }},
      {"has mode 0770",
       [](const std::string& f, const std::string&) { ::mkdir(f.c_str(), 0700), ::chmod(f.c_str(), 0770); }},
      {"has mode 0701",
       [](const std::string& f, const std::string&) { ::mkdir(f.c_str(), 0700), ::chmod(f.c_str(), 0701); }},
      {"is a symbolic link", [](const std::string& f, const std::string& e) { (void)::symlink(e.c_str(), f.c_str()); }},
      {"is a file", [](const std::string& f, const std::string&) { ::close(::creat(f.c_str(), 0600)); }},
  };
  // Each refusal is said once on the debugger output, with the folder and the reason.
  moxuTesting::captureDebugOutput(true);
  for (const tCase& c : cases) {
    c.make(folder, elsewhere);
    for (int attempt = 0; attempt < 2; ++attempt) {
      tStatus2 status;
      nTOVAL100::openControlEndpoint(status);
      EXPECT_EQ(status.getCode(), -50610) << c.what;
    }
    EXPECT_FALSE(nTOVAL100::controlEndpointIsOpen()) << c.what;
    EXPECT_NE(::access(endpointPath().c_str(), F_OK), 0) << c.what;
    EXPECT_EQ(moxuTesting::takeDebugOutput(), "tovalu: control endpoint not opened: " + folder + " " + c.what +
                                                  "; it must be a folder of user " + std::to_string(::geteuid()) +
                                                  " with mode 0700\n");
    if (::rmdir(folder.c_str()) != 0) ::unlink(folder.c_str());
  }
  moxuTesting::captureDebugOutput(false);

  if (::geteuid() == 0) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    tStatus2 status;
    nTOVAL100::openControlEndpoint(status);
    EXPECT_EQ(status.getCode(), -50610) << "a folder of user 65534";
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
  }

  // A missing folder is made private; a leftover socket file of this process id is replaced.
  tStatus2 status;
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ::close(::creat(endpointPath().c_str(), 0600));
  nTOVAL100::openControlEndpoint(status);
  EXPECT_EQ(status.getCode(), 0);
  nTOVAL100::closeControlEndpoint();
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A child forked by the component inherits the open endpoint without its thread; when the child
// closes it (or exits), the parent's endpoint keeps serving.
TEST_F(ControlEndpoint, ForkedChildLeavesTheParentsEndpointAlone) {
  tStatus2 status;
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child ends through _exit, which skips the fixture's destructor; otherwise it would clean
    // up the temporary folder the parent still uses. Its exit code is 0 only if the endpoint
    // counts as closed in the child.
    nTOVAL100::closeControlEndpoint();
    ::_exit(nTOVAL100::controlEndpointIsOpen() ? 1 : 0);
  }
  int exitStatus = 0;
  ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
  EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
  EXPECT_EQ(::access(endpointPath().c_str(), F_OK), 0) << "the child removed the parent's socket file";
  tControlClient::tReply reply;
  EXPECT_EQ(ask(tControlFrame::kIdentify, "", "", reply), tControlClient::kAnswered);
}
#endif

// A request of exactly one frame's payload is served; one byte more is refused before anything
// is sent.
TEST_F(ControlEndpoint, ARequestOfAWholeFrameIsServedAndOneByteMoreIsNotSent) {
  tStatus2 status;
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);
  const std::string target = "user/assert";
  const std::size_t fits = tControlFrame::kMaxPayload - 16 - target.size();
  std::string text = "--category default --checks on";
  text.resize(fits, ' ');
  tControlClient::tReply reply;
  ASSERT_EQ(tControlFrame::requestFrameSize(target.size(), text.size()), tControlFrame::kMaxPayload + 4u);
  EXPECT_EQ(ask(tControlFrame::kConfigure, target, text, reply), tControlClient::kAnswered) << reply.problem;
  EXPECT_EQ(reply.result, tControlFrame::kOk);
  EXPECT_TRUE(reply.notes.empty());
  text += ' ';
  EXPECT_EQ(ask(tControlFrame::kConfigure, target, text, reply), tControlClient::kTooLarge);
  EXPECT_NE(reply.problem.find("has 65510 bytes; a request holds at most 65509"), std::string::npos) << reply.problem;
}

// What a remote configure or pop says comes back with its answer, every time.
TEST_F(ControlEndpoint, AnswersCarryEveryFindingOfTheirRequest) {
  tStatus2 status;
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);
  tControlClient::tReply reply;
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_EQ(ask(tControlFrame::kConfigure, "user/assert", "--category default --chekcs off", reply),
              tControlClient::kAnswered);
    ASSERT_EQ(reply.notes.size(), 2u) << attempt;
    EXPECT_EQ(reply.notes[0].kind, tControlFrame::kFinding);
    EXPECT_EQ(reply.notes[0].text, "user/assert: unknown option \"--chekcs\" is ignored");
    EXPECT_EQ(reply.notes[1].text, "user/assert: \"off\" is ignored: no option takes it");
  }
  ASSERT_EQ(ask(tControlFrame::kPop, "user/assert", "", reply), tControlClient::kAnswered);
  ASSERT_EQ(reply.notes.size(), 1u);
  EXPECT_EQ(reply.notes[0].text, "user/assert: popConfiguration: no configuration was pushed; nothing is restored");

  // The kernel twin's services say nothing themselves: the text is read by the same grammar first.
  const std::string before = inquired("kernel/assert");
  ASSERT_EQ(ask(tControlFrame::kConfigure, "kernel/assert", "--category default --chekcs off", reply),
            tControlClient::kAnswered);
  ASSERT_EQ(reply.notes.size(), 2u);
  EXPECT_EQ(reply.notes[0].text, "kernel/assert: unknown option \"--chekcs\" is ignored");
  ASSERT_EQ(ask(tControlFrame::kConfigure, "kernel/trace", "--timestamp on", reply), tControlClient::kAnswered);
  EXPECT_TRUE(reply.notes.empty()) << reply.notes[0].text;
  EXPECT_NE(inquired("kernel/trace").find("--timestamp on"), std::string::npos);
  ASSERT_EQ(ask(tControlFrame::kConfigure, "kernel/trace", "--timestamp off", reply), tControlClient::kAnswered);
  EXPECT_EQ(inquired("kernel/assert"), before);
}

#if defined(_WIN32)
// A pipe of an endpoint's name that another process made (here: this one, for an id that is
// not its own) is refused before anything is sent.
TEST_F(ControlEndpoint, ASquattedPipeNameIsRefused) {
  const unsigned long victim = 4294967292ul;
  char name[tControlAddress::kMaxPath];
  ASSERT_TRUE(tControlAddress::endpoint(victim, name, sizeof name));
  // A request and a tail alike: neither reaches the squatter.
  const auto configure = [victim](tControlClient::tReply& reply) {
    return tControlClient::request(victim, tControlFrame::kConfigure, "user/trace", "--off", kTimeOutMs, reply);
  };
  const auto tail = [victim](tControlClient::tReply& reply) {
    const tControlClient::tReceive receive = [](void*, const std::uint8_t*, std::size_t) { return false; };
    return tControlClient::stream(victim, tControlFrame::kTail, kTimeOutMs, 1000, reply, receive, nullptr);
  };
  const std::function<tControlClient::tOutcome(tControlClient::tReply&)> clients[] = {configure, tail};
  HANDLE squatter = INVALID_HANDLE_VALUE;
  for (const auto& client : clients) {
    squatter = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096,
                                4096, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    tControlClient::tReply reply;
    EXPECT_EQ(client(reply), tControlClient::kUntrusted);
    EXPECT_NE(reply.problem.find("is served by process " + std::to_string(tControlAddress::currentProcessId()) +
                                 ", not by process " + std::to_string(victim)),
              std::string::npos)
        << reply.problem;
    DWORD waiting = 0;
    PeekNamedPipe(squatter, nullptr, 0, nullptr, &waiting, nullptr);
    EXPECT_EQ(waiting, 0u) << "the request reached the squatter";
    CloseHandle(squatter);
  }

  // The process whose name is taken opens no endpoint, and says why.
  ASSERT_TRUE(tControlAddress::endpoint(tControlAddress::currentProcessId(), name, sizeof name));
  squatter = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                              0, nullptr);
  ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
  moxuTesting::captureDebugOutput(true);
  tStatus2 status;
  nTOVAL100::openControlEndpoint(status);
  EXPECT_EQ(status.getCode(), -50610);
  EXPECT_FALSE(nTOVAL100::controlEndpointIsOpen());
  EXPECT_EQ(moxuTesting::takeDebugOutput(), std::string("tovalu: control endpoint not opened: the pipe ") + name +
                                                " exists already (made by another process)\n");
  moxuTesting::captureDebugOutput(false);
  CloseHandle(squatter);
}
#endif

// Remote configuration (the serving thread), local configuration and eight tracing threads at
// the same time: configuration calls take turns, lines never wait for them.
TEST_F(ControlEndpoint, RemoteConfigurationWhileThreadsTrace) {
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  // Lines go into a memory buffer; with the mutex switch on they arrive one at a time.
  std::string buffer(1 << 16, '\0');
  long written = 0;
  nTOVAL100::tCTFTraceDestination lines(&buffer[0], written, static_cast<long>(buffer.size()), nullptr);
  trace.pushConfiguration();
  trace.configure("--mutex on");
  nTOVAL100::iTraceDestination* previous = trace.setDestination(lines);
  tStatus2 status;
  nTOVAL100::openControlEndpoint(status);
  ASSERT_EQ(status.getCode(), 0);

  std::atomic<bool> stop{false};
  std::vector<std::thread> tracers;
  for (int t = 0; t < 8; ++t) {
    tracers.emplace_back([&trace, &stop, t] {
      for (int i = 0; i < 200000 && !stop.load(std::memory_order_relaxed); ++i) {
        trace
            .putPrefix("control", tSSVersion(), 1, "control.cpp", static_cast<unsigned int>(50 + (i % 2) * 60),
                       nTOVAL100::tTrace::kTraceLine)
            .put("line ")
            .put(t)
            .endl();
      }
    });
  }
  std::thread localConfiguration([&stop] {
    const unsigned long handle = nTOVAL100::acquireInstance("user/trace");
    for (int i = 0; i < 300 && !stop.load(std::memory_order_relaxed); ++i) {
      nTOVAL100::pushConfiguration(handle);
      nTOVAL100::configure(handle, "--filter \"verbosity>=100\" --timestamp on");
      nTOVAL100::popConfiguration(handle);
    }
    nTOVAL100::releaseInstance(handle);
  });

  const char* const texts[] = {"--filter \"verbosity>=0\"", "--filter \"verbosity>=100\"", "--threadid on",
                               "--threadid off"};
  tControlClient::tReply reply;
  int answered = 0;
  for (int i = 0; i < 120; ++i) {
    const tControlClient::tOutcome outcome =
        (i % 3 == 0)   ? ask(tControlFrame::kInquire, "user/trace", "", reply)
        : (i % 3 == 1) ? ask(tControlFrame::kConfigure, "user/trace", texts[i % 4], reply)
                       : ask(tControlFrame::kConfigure, "user/assert", "--category threads --checks off", reply);
    if (outcome == tControlClient::kAnswered && reply.result >= 0) ++answered;
  }
  stop.store(true);
  for (std::thread& t : tracers) t.join();
  localConfiguration.join();
  nTOVAL100::closeControlEndpoint();
  trace.setDestination(*previous);
  trace.popConfiguration();

  EXPECT_EQ(answered, 120);
  EXPECT_GT(written, 0);
}

// Tails attached and detached over and over through the endpoint while eight threads trace
// (without and with the mutex switch) and remote configuration runs: every record a tail gets is
// well-formed and every text in it is a whole line of one thread.
TEST_F(ControlEndpoint, TailsComeAndGoWhileThreadsTraceAndRemoteConfigurationRuns) {
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  auto traced = std::make_unique<tTracedEndpoint>();
  ASSERT_EQ(traced->status.getCode(), 0);

  // What one tail got: the bytes of records not complete yet, and what was wrong.
  struct tSeen {
    std::vector<std::uint8_t> bytes;
    unsigned int texts = 0;
    unsigned int wrong = 0;
    bool ended = false;
  };
  const auto receive = [](void* context, const std::uint8_t* bytes, std::size_t size) {
    tSeen& seen = *static_cast<tSeen*>(context);
    seen.bytes.insert(seen.bytes.end(), bytes, bytes + size);
    std::size_t at = 0;
    for (;;) {
      nTOVAL100::tTailStream::tRecord record;
      std::size_t used = 0;
      const auto decoded = nTOVAL100::tTailStream::decode(seen.bytes.data() + at, seen.bytes.size() - at, record, used);
      if (decoded != nTOVAL100::tTailStream::kRecord) {
        if (decoded == nTOVAL100::tTailStream::kMalformed) ++seen.wrong;
        break;
      }
      at += used;
      if (record.kind == nTOVAL100::tTailStream::kEnd) seen.ended = true;
      if (record.kind != nTOVAL100::tTailStream::kText) continue;
      const std::string text(record.text, record.value);
      ++seen.texts;
      if (text.find("] tailed ") == std::string::npos || text.back() != '\n' || text.find('\n') != text.size() - 1)
        ++seen.wrong;
    }
    seen.bytes.erase(seen.bytes.begin(), seen.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    // Each tail takes a few texts and goes.
    return seen.texts < 50 && seen.wrong == 0;
  };

  for (const char* mutex : {"--mutex off", "--mutex on"}) {
    SCOPED_TRACE(mutex);
    trace.configure(mutex);
    std::atomic<bool> stop{false};
    std::vector<std::thread> tracers;
    for (int t = 0; t < 8; ++t) {
      tracers.emplace_back([&trace, &stop, t] {
        while (!stop.load(std::memory_order_relaxed)) {
          trace.putPrefix("control", tSSVersion(), 1, "control.cpp", 100, nTOVAL100::tTrace::kTraceLine)
              .put("tailed ")
              .put(t)
              .endl();
        }
      });
    }
    std::thread remote([&stop] {
      const char* const texts[] = {"--threadid on", "--threadid off"};
      for (int i = 0; i < 60 && !stop.load(std::memory_order_relaxed); ++i) {
        tControlClient::tReply reply;
        EXPECT_EQ(ask(tControlFrame::kConfigure, "user/trace", texts[i % 2], reply), tControlClient::kAnswered);
      }
    });
    unsigned int texts = 0;
    for (int round = 0; round < 30; ++round) {
      tSeen seen;
      tControlClient::tReply reply;
      const tControlClient::tOutcome outcome = tControlClient::stream(
          tControlAddress::currentProcessId(), tControlFrame::kTail, kTimeOutMs, 2000, reply, receive, &seen);
      // Not ASSERT: the threads are joined below whatever happens.
      EXPECT_EQ(outcome, tControlClient::kAnswered) << round;
      EXPECT_EQ(reply.result, tControlFrame::kOk) << round;
      EXPECT_EQ(seen.wrong, 0u) << round;
      EXPECT_FALSE(seen.ended) << round;
      texts += seen.texts;
    }
    remote.join();
    stop.store(true);
    for (std::thread& t : tracers) t.join();
    EXPECT_GT(texts, 0u);
  }
  traced.reset();
  EXPECT_EQ(trace.tap().attachedCount(), 0u);
}

// One tail while a thread writes 10 000 numbered lines as fast as it can, then the endpoint
// closes: every line arrives in order or is counted as dropped where it went missing, and the
// tail gets its end.
TEST_F(ControlEndpoint, ATailGetsEveryLineInOrderOrItsDropAndEndsWhenTheEndpointCloses) {
  nTOVAL100::tTrace& trace = nTOVAL100::tTrace::getInstance();
  auto traced = std::make_unique<tTracedEndpoint>();
  ASSERT_EQ(traced->status.getCode(), 0);

  struct tSeen {
    std::vector<std::uint8_t> bytes;
    unsigned long last = 0;
    unsigned long dropped = 0;
    unsigned long droppedHere = 0;
    unsigned long received = 0;
    std::vector<std::string> faults;
    bool ended = false;
  } seen;
  const auto receive = [](void* context, const std::uint8_t* bytes, std::size_t size) {
    tSeen& s = *static_cast<tSeen*>(context);
    s.bytes.insert(s.bytes.end(), bytes, bytes + size);
    std::size_t at = 0;
    nTOVAL100::tTailStream::tRecord record;
    std::size_t used = 0;
    while (!s.ended && nTOVAL100::tTailStream::decode(s.bytes.data() + at, s.bytes.size() - at, record, used) ==
                           nTOVAL100::tTailStream::kRecord) {
      at += used;
      if (record.kind == nTOVAL100::tTailStream::kEnd) s.ended = true;
      if (record.kind == nTOVAL100::tTailStream::kDropped) s.droppedHere += record.value;
      if (record.kind != nTOVAL100::tTailStream::kText) continue;
      const std::string text(record.text, record.value);
      const std::size_t number = text.find("numbered ");
      if (number == std::string::npos) continue;  // a line of before
      const unsigned long n = std::stoul(text.substr(number + 9));
      if (text != text.substr(0, number) + "numbered " + std::to_string(n) + "\n" || n != s.last + 1 + s.droppedHere)
        s.faults.push_back(text + " after " + std::to_string(s.last) + ", " + std::to_string(s.droppedHere) +
                           " dropped");
      ++s.received;
      s.dropped += s.droppedHere;
      s.droppedHere = 0;
      s.last = n;
    }
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return !s.ended;
  };
  tControlClient::tOutcome outcome = tControlClient::kFailed;
  tControlClient::tReply reply;
  std::thread tail([&] {
    outcome = tControlClient::stream(tControlAddress::currentProcessId(), tControlFrame::kTail, kTimeOutMs, 20000,
                                     reply, receive, &seen);
  });
  for (int i = 0; i < 1000 && trace.tap().attachedCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(trace.tap().attachedCount(), 1u);
  for (int n = 1; n <= 10000; ++n) {
    trace.putPrefix("control", tSSVersion(), 1, "control.cpp", 100, nTOVAL100::tTrace::kTraceLine)
        .put("numbered ")
        .put(n)
        .endl();
  }
  traced.reset();  // closes the endpoint: the tail gets its end
  tail.join();

  EXPECT_EQ(outcome, tControlClient::kAnswered);
  EXPECT_EQ(reply.result, tControlFrame::kOk);
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(seen.faults, std::vector<std::string>());
  EXPECT_EQ(seen.received + seen.dropped + seen.droppedHere, 10000u) << seen.received << " received";
  EXPECT_GT(seen.received, 0u);
  EXPECT_EQ(trace.tap().attachedCount(), 0u);
}

}  // namespace
