// Lines traced from a signal handler while the interrupted thread is inside a line of its own,
// with and without the line lock: the handler never waits for the lock its own thread holds or is
// taking, its line reaches the buffer destination whole, and the interrupted line stays whole.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tSSVersion.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tTrace;

namespace {

// The value before each increment numbers a handler line, so the lines of one run carry 0, 1, 2
// and so on, and the final value is how many the destination must hold.
std::atomic<long> gHandled{0};

// Saves and restores errno, because the signal can land between a failed call of the interrupted
// code and its look at errno.
void traceFromHandler(int) {
  const int saved = errno;
  const long n = gHandled.fetch_add(1);
  tTrace::getInstance()
      .putPrefix("handler", tSSVersion(), 7, "signal.cpp", 100, tTrace::kTraceLine)
      .put("H ")
      .put(n)
      .put(" handler end")
      .endl();
  errno = saved;
}

// Writers and the final check both build the body here. Length and letter differ by writer: 0 gets
// 20 times 'a', 3 gets 95 times 'd', so text mixed between writers fails the comparison.
std::string bodyOf(int t) { return std::string(20 + 25 * t, static_cast<char>('a' + t)); }

class SignalLines : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    trace.pushConfiguration();
    struct sigaction action = {};
    action.sa_handler = &traceFromHandler;
    action.sa_flags = SA_RESTART;
    // Even with an empty mask, SIGALRM stays blocked in a thread while its handler runs there, so
    // the handler does not nest in itself; several threads can still run it at once.
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &_previous), 0);
  }
  void TearDown() override {
    sigaction(SIGALRM, &_previous, nullptr);
    trace.popConfiguration();
  }

  tTrace& trace = tTrace::getInstance();

 private:
  struct sigaction _previous = {};
};

TEST_P(SignalLines, HandlerLinesAreWholeAndNeverWaitForTheirOwnThread) {
  constexpr int kWriters = 4;
  constexpr long kLines = 30000;
  // 33554432 bytes, about 279 for each of the 120000 writer lines, shared with a varying number of
  // handler lines.
  constexpr long kSize = 32L << 20;
  std::vector<char> buffer(kSize, '\0');
  long index = 0;
  nTOVAL100::tCTFTraceDestination destination(buffer.data(), index, kSize, nullptr);
  nTOVAL100::iTraceDestination* const previous = trace.setDestination(destination);
  if (GetParam()) trace.enableMutex();
  gHandled = 0;

  std::atomic<int> done{0};
  std::atomic<bool> stopped{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t) {
    writers.emplace_back([&, t] {
      const std::string body = bodyOf(t);
      for (long i = 0; i < kLines; ++i) {
        trace.putPrefix("writer", tSSVersion(), 10, "signal.cpp", 100, tTrace::kTraceLine)
            .put("W")
            .put(t)
            .put(" L")
            .put(i)
            .put(" ")
            .put(body.c_str())
            .put(" end")
            .endl();
      }
      ++done;
      // Signals still arrive until the signalling thread stops; the thread lives until then.
      while (!stopped.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  long sent = 0;
  std::thread signalling([&] {
    for (int k = 0; done.load() < kWriters; ++k) {
      // The handles stay valid: writers end only after stopped is set, which happens once this
      // thread has been joined.
      if (pthread_kill(writers[k % kWriters].native_handle(), SIGALRM) == 0) ++sent;
      std::this_thread::sleep_for(std::chrono::microseconds(5));
    }
  });
  // A handler that waits for its own thread's lock never returns: bounded, the test says so.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (done.load() < kWriters) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "writers still inside their lines after 60 s: a handler waits for its own thread\n");
      std::fflush(stderr);
      // Leaves without joining or destroying the threads: a join would hang on a stuck writer, and
      // destroying a joinable std::thread calls std::terminate.
      std::_Exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  signalling.join();
  stopped = true;
  for (std::thread& writer : writers) writer.join();
  trace.disableMutex();
  // Taken before the switch back, which says so into the buffer.
  const long written = index;
  trace.setDestination(*previous);

  ASSERT_LT(written, kSize - 1) << "the buffer filled up";
  std::istringstream lines(std::string(buffer.data(), static_cast<std::size_t>(written)));
  std::string line;
  long next[kWriters] = {};
  std::map<long, int> handlerLines;
  std::vector<std::string> broken;
  while (std::getline(lines, line)) {
    const std::size_t close = line.find("] ");
    const std::string text = close == std::string::npos ? line : line.substr(close + 2);
    long n = -1;
    int t = -1;
    char end[16] = {};
    // The scan only extracts the number; comparing with the rebuilt text is what demands a whole
    // line. "H 12 handler end L3" passes the scan but fails the comparison.
    if (std::sscanf(text.c_str(), "H %ld handler %15s", &n, end) == 2 && std::string(end) == "end" &&
        text == "H " + std::to_string(n) + " handler end") {
      ++handlerLines[n];
    } else if (std::sscanf(text.c_str(), "W%d L%ld", &t, &n) == 2 && t >= 0 && t < kWriters && n == next[t] &&
               text == "W" + std::to_string(t) + " L" + std::to_string(n) + " " + bodyOf(t) + " end") {
      ++next[t];
    } else if (broken.size() < 5) {
      broken.push_back(line);
    }
  }
  EXPECT_EQ(broken, std::vector<std::string>());
  for (int t = 0; t < kWriters; ++t) EXPECT_EQ(next[t], kLines) << "writer " << t;
  const long handled = gHandled.load();
  // Signals sent may outnumber those handled, since a SIGALRM already pending for a thread absorbs
  // further ones.
  EXPECT_GT(handled, 0) << sent << " signals sent";
  std::printf("%ld signals handled\n", handled);
  EXPECT_EQ(static_cast<long>(handlerLines.size()), handled);
  for (const auto& counted : handlerLines) EXPECT_EQ(counted.second, 1) << "handler line " << counted.first;
}

INSTANTIATE_TEST_SUITE_P(Mutex, SignalLines, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mutex) { return mutex.param ? "On" : "Off"; });

}  // namespace
