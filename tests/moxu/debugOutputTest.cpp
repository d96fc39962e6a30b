// Where the debugger output goes: by default standard error on POSIX and the system's debugger
// print on Windows, or as MOXU_DEBUG_OUTPUT says.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <sys/socket.h>
#  include <sys/un.h>
#  include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tChildProcess.h"

namespace {

#if defined(_WIN32)
constexpr const char* kByDefault = "";  // the system's debugger print
constexpr const char* kSystemSetting = "MOXU_DEBUG_OUTPUT=debugger";
#else
constexpr const char* kByDefault = "probe 7\n";
constexpr const char* kSystemSetting = "MOXU_DEBUG_OUTPUT=syslog";
#endif

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DebugOutput, FollowsTheEnvironment) {
  const std::string path = ::testing::TempDir() + "moxu_debug_output.txt";
  std::remove(path.c_str());
  const struct {
    const char* setting;
    const char* onStandardError;
  } cases[] = {
    {"MOXU_DEBUG_OUTPUT", kByDefault},
    {"MOXU_DEBUG_OUTPUT=stderr", "probe 7\n"},
    {"MOXU_DEBUG_OUTPUT=none", ""},
    {kSystemSetting, ""},
#if !defined(_WIN32)
    {"MOXU_DEBUG_OUTPUT=syslog:/nonexistent/folder/log", ""},  // no logger there: dropped
    {"MOXU_DEBUG_OUTPUT=syslog:", ""},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const tovaluTest::tChildResult result =
        tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {MOXU_DEBUG_OUTPUT_PROBE}, {c.setting});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.onStandardError);
  }

  const std::string setting = "MOXU_DEBUG_OUTPUT=file:" + path;
  for (int run = 0; run < 2; ++run) {
    const tovaluTest::tChildResult result =
        tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {MOXU_DEBUG_OUTPUT_PROBE}, {setting});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.output, "");
  }
  EXPECT_EQ(readFile(path), "probe 7\nprobe 7\n");  // appended, not replaced
  std::remove(path.c_str());
}

// A setting that names no output, or a file that cannot be opened, would lose every line the
// program says: the output goes to standard error instead, which first says why, once.
TEST(DebugOutput, AMistakenSettingFallsBackToStandardErrorAndSaysWhy) {
#if defined(_WIN32)
  const std::string names = "(stderr, debugger, none, file:PATH)";
#else
  const std::string names = "(stderr, syslog, syslog:PATH, none, file:PATH)";
#endif
  const std::string fallback = "; the debugger output goes to standard error\n";
  const struct {
    std::string setting;
    std::string reason;
  } cases[] = {
      {"stdout", "no such output " + names},
      {"Stderr", "no such output " + names},
      {"file:/no/such/folder/of/moxu/dbg.txt", std::string("the file cannot be opened: ") + std::strerror(ENOENT)},
      {"file:", std::string("the file cannot be opened: ") + std::strerror(ENOENT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const tovaluTest::tChildResult result =
        tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {MOXU_DEBUG_OUTPUT_PROBE}, {"MOXU_DEBUG_OUTPUT=" + c.setting});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "moxu: MOXU_DEBUG_OUTPUT=" + c.setting + ": " + c.reason + fallback + "probe 7\n");
  }
  // Said once, however many lines follow.
  const tovaluTest::tChildResult result =
      tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {"lines"}, {"MOXU_DEBUG_OUTPUT=stdout"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.output.find("moxu: "), 0u) << result.output;
  EXPECT_EQ(result.output.find("moxu: ", 1), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("short line\n"), std::string::npos);
  EXPECT_NE(result.output.find("no newline"), std::string::npos);
}

#if !defined(_WIN32)
// A system logger of its own: a Unix socket of the given type in a scratch folder.
class tLoggerSocket {
 public:
  explicit tLoggerSocket(int type) : _type(type) {
    std::string pattern = ::testing::TempDir() + "moxu_syslog_XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return;
    folder = pattern;
    path = folder + "/log";
    _socket = socket(AF_UNIX, type, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (_socket < 0 || path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bound = bind(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            (type != SOCK_STREAM || listen(_socket, 4) == 0);
  }
  ~tLoggerSocket() {
    if (_socket >= 0) close(_socket);
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  // Every message received so far: one per datagram, or the NUL-ended records of every stream
  // connection that was made and closed.
  std::vector<std::string> messages() {
    std::vector<std::string> received;
    char buffer[65536];
    if (_type == SOCK_DGRAM) {
      for (;;) {
        const ssize_t length = recv(_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (length < 0) break;
        received.emplace_back(buffer, static_cast<std::size_t>(length));
      }
      return received;
    }
    // Only the connections already made: the probe has ended, so each holds all it sent.
    fcntl(_socket, F_SETFL, fcntl(_socket, F_GETFL) | O_NONBLOCK);
    for (;;) {
      const int connection = accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) break;
      std::string stream;
      ssize_t length;
      while ((length = recv(connection, buffer, sizeof buffer, 0)) > 0) {
        stream.append(buffer, static_cast<std::size_t>(length));
      }
      close(connection);
      std::size_t start = 0;
      for (std::size_t end; (end = stream.find('\0', start)) != std::string::npos; start = end + 1) {
        received.push_back(stream.substr(start, end - start));
      }
      if (start != stream.size()) received.push_back("unended record: " + stream.substr(start));
    }
    return received;
  }

  std::string folder, path;
  bool bound = false;

 private:
  int _type;
  int _socket = -1;
};

// The messages are read once the probe has ended: a Unix datagram socket queues 10 of them by
// default (net.unix.max_dgram_qlen), and the probe sends 7.
TEST(DebugOutput, SyslogSendsEveryLineAsOneMessage) {
  const std::vector<std::string> expected = {"short line",           std::string(600, 'x'), "first",     "second",
                                             std::string(4096, 'y'), std::string(904, 'y'), "no newline"};
  // Priority user.debug, the time stamp, the program's name and process id, the text.
  const std::regex form(
      "<15>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
      "moxu_debug_output_probe\\[[0-9]+\\]: ([^\\n]*)");
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    SCOPED_TRACE(type == SOCK_DGRAM ? "datagram socket" : "stream socket");
    tLoggerSocket logger(type);
    ASSERT_TRUE(logger.bound) << logger.path;
    const tovaluTest::tChildResult result =
        tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {"lines"}, {"MOXU_DEBUG_OUTPUT=syslog:" + logger.path});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");

    const std::vector<std::string> messages = logger.messages();
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(messages[i], match, form)) << messages[i];
      EXPECT_EQ(match[2].str(), expected[i]);
    }
  }
}

#endif  // !defined(_WIN32)

}  // namespace
