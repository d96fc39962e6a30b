// The file destination written by eight threads through the trace with its default settings (no
// line lock): every line reaches the file whole, its CR LF with it, also when the file is a pipe
// that refuses some lines because its reader is slow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "tTempFolder.h"
#include "trace/tFileTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tTrace;

namespace {

constexpr int kWriters = 8;

// Writer t's line i after its prefix: short, so that every line fits one line buffer.
std::string textOf(int t, long i) {
  return "T" + std::to_string(t) + " L" + std::to_string(i) + " " + std::string(4 + t, 'x');
}

void writeLines(tTrace& trace, long lines) {
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&trace, &ready, t, lines] {
      ++ready;
      while (ready.load() < kWriters) std::this_thread::yield();
      for (long i = 0; i < lines; ++i) {
        trace.putPrefix("file", tSSVersion(), 1, "f.cpp", 100, tTrace::kTraceLine).put(textOf(t, i)).endl();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// The message that the switch back to the debugger writes last into the file.
const std::string kSwitchBack = "Switching trace destination to MOX print to debugger\r\n";

// Splits the file's text (the writers' lines, then kSwitchBack) at CR LF and checks each line: a
// prefix, then one writer's next line (with skipsAllowed a later one of the same writer: a line
// may be missing, never cut). Returns the lines seen per writer, empty after a failed check.
std::vector<long> checkLines(std::string content, bool skipsAllowed) {
  if (content.size() < kSwitchBack.size() ||
      content.compare(content.size() - kSwitchBack.size(), kSwitchBack.size(), kSwitchBack) != 0) {
    ADD_FAILURE() << "the file does not end with the switching message";
    return {};
  }
  content.resize(content.size() - kSwitchBack.size());
  std::vector<long> next(kWriters, 0);
  std::vector<long> seen(kWriters, 0);
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find("\r\n", at);
    const std::string line = content.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? content.size() : end + 2;
    const std::size_t close = line.find("] T");
    int writer = -1;
    long i = -1;
    if (end != std::string::npos && close != std::string::npos && line.size() > close + 3) {
      writer = line[close + 3] - '0';
      const std::size_t number = line.find(" L", close);
      if (number != std::string::npos) i = std::strtol(line.c_str() + number + 2, nullptr, 10);
    }
    const bool known = writer >= 0 && writer < kWriters && i >= 0;
    const std::size_t w = static_cast<std::size_t>(known ? writer : 0);
    const bool inOrder = known && (skipsAllowed ? i >= next[w] : i == next[w]);
    if (!inOrder || line.substr(close + 2) != textOf(writer, i)) {
      ADD_FAILURE() << "mixed, cut or misplaced line: '" << line << "'";
      return {};
    }
    next[w] = i + 1;
    ++seen[w];
  }
  return seen;
}

class FileLinesThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.pushConfiguration();
    ASSERT_EQ(trace.mutexIsEnabled(), 0u);
  }
  void TearDown() override {
    trace.popConfiguration();
    trace.configure("--destination mox");
  }
  tTrace& trace = tTrace::getInstance();
};

TEST_F(FileLinesThreads, EveryLineReachesTheFileWhole) {
  const tovaluTest::tTempFolder folder("tovalu-file-lines-");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.file("trace.out");
  trace.configure(("--destination file " + path + " overwrite").c_str());
  ASSERT_STREQ(trace.getDestination()->getDescription(), ("File = " + path).c_str());
  constexpr long kLines = 20000;
  writeLines(trace, kLines);
  trace.configure("--destination mox");

  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<long> seen = checkLines(content, false);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kWriters));
  for (int t = 0; t < kWriters; ++t) EXPECT_EQ(seen[static_cast<std::size_t>(t)], kLines) << "writer " << t;
}

#if !defined(_WIN32)
// A pipe whose reader falls behind refuses whole lines: none arrives cut, and no line end
// arrives without its text (a blank line).
TEST_F(FileLinesThreads, APipeThatRefusesLinesGetsNoneCutAndNoBareLineEnds) {
  const tovaluTest::tTempFolder folder("tovalu-file-pipe-");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.file("trace.fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  trace.configure(("--destination file " + path).c_str());
  ASSERT_STREQ(trace.getDestination()->getDescription(), ("File = " + path).c_str());

  std::atomic<bool> done{false};
  std::string content;
  std::thread slowReader([&] {
    char chunk[512];
    for (;;) {
      const ssize_t n = ::read(reader, chunk, sizeof chunk);
      if (n > 0) content.append(chunk, static_cast<std::size_t>(n));
      if (n <= 0 && done.load()) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  writeLines(trace, 4000);
  // The reader catches up, so that the pipe has room for the switching message.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  trace.configure("--destination mox");
  done = true;
  slowReader.join();
  ::close(reader);

  const std::vector<long> seen = checkLines(content, true);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kWriters));
  long total = 0;
  for (long n : seen) total += n;
  EXPECT_GT(total, 0);
}
#endif

}  // namespace
