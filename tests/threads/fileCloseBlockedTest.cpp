// The file destination beside a write of another thread that waits (a terminal whose reader does
// not read). Closed then, it returns within its bound, leaves the file open for that writer, and
// says so once on the debugger output. Interrupted by signals (handlers installed without
// restarting calls), the write goes on once the terminal is read: no line loses bytes and no
// failure is reported.
#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "moxuTesting.h"
#include "tPseudoTerminal.h"
#include "trace/tFileTraceDestination.h"

using nTOVAL100::tFileTraceDestination;

namespace {

// The file destination opened on a terminal that nobody reads yet, and a thread that writes
// lines of 200 characters into it until told to stop: the terminal's buffer fills and a write
// waits. The path goes back to the default at the end.
class tFileOnAFullTerminal : public ::testing::Test {
 protected:
  static constexpr std::size_t kLineLength = 200;

  void SetUp() override {
    ASSERT_TRUE(terminal.isOpen());
    file = tFileTraceDestination::getInstance();
    ASSERT_NE(file, nullptr);
    path = terminal.slaveName();
    char* argv[] = {&path[0]};
    file->configure(1, argv);
    ASSERT_EQ(file->open(), 1u);
  }
  void TearDown() override {
    if (writer.joinable()) {
      stop = true;
      readUntilTheWriterIsDone();
      writer.join();
    }
    if (file == nullptr) return;
    file->close();
    std::string defaultPath = tFileTraceDestination::kDefaultPath;
    char* reset[] = {&defaultPath[0]};
    file->configure(1, reset);
  }

  // Starts the writer and returns once no write came back for quietMs.
  void startWriterUntilItWaits(int quietMs) {
    writer = std::thread([this] {
      const std::string line = std::string(kLineLength, 'x') + "\n";
      while (!stop.load()) {
        file->put(line.c_str());
        written.fetch_add(1);
      }
      finished = true;
    });
    long seen = -1;
    for (int still = 0; still < quietMs / 10;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const long now = written.load();
      still = now == seen ? still + 1 : 0;
      seen = now;
    }
  }

  // Reads the terminal until the writer has finished and nothing more comes; returns what came.
  std::string readUntilTheWriterIsDone() {
    std::string received;
    char chunk[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int quiet = 0; quiet < 20 && std::chrono::steady_clock::now() < deadline;) {
      pollfd readable{terminal.master(), POLLIN, 0};
      const ssize_t n = ::poll(&readable, 1, 10) > 0 ? ::read(terminal.master(), chunk, sizeof chunk) : 0;
      if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
      quiet = n > 0 || !finished.load() ? 0 : quiet + 1;
    }
    return received;
  }

  tovaluTest::tPseudoTerminal terminal;
  tFileTraceDestination* file = nullptr;
  std::string path;
  std::atomic<long> written{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::thread writer;
};

class FileCloseBlocked : public tFileOnAFullTerminal {};
class FileWriteInterrupted : public tFileOnAFullTerminal {};

TEST_F(FileCloseBlocked, ACloseBesideAStuckWriteReturnsInTimeAndSaysItLeftTheFileOpen) {
  startWriterUntilItWaits(500);

  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  const auto start = std::chrono::steady_clock::now();
  file->close();
  const auto took = std::chrono::steady_clock::now() - start;
  file->close();
  const std::string said = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);

  // The writer comes back once the terminal is read, and finds the file closed to new writes.
  stop = true;
  readUntilTheWriterIsDone();
  writer.join();

  EXPECT_LT(took, std::chrono::milliseconds(1000));
  EXPECT_FALSE(file->isOpen());
  const std::string report =
      "\ntovalu: closing the trace file " + path + ": a write did not finish; the file is left open\n";
  EXPECT_EQ(said, report);
}

void onSignal(int) {}

TEST_F(FileWriteInterrupted, AWriteInterruptedBySignalsGoesOnAndLosesNothing) {
  struct sigaction interrupting {
  }, previous{};
  interrupting.sa_handler = onSignal;
  sigemptyset(&interrupting.sa_mask);
  interrupting.sa_flags = 0;  // no SA_RESTART: a waiting write returns EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();

  startWriterUntilItWaits(200);
  for (int i = 0; i < 5; ++i) {
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  const std::string received = readUntilTheWriterIsDone();
  writer.join();
  const std::string said = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_EQ(said.find("writing the trace file"), std::string::npos) << said;
  const long characters = static_cast<long>(std::count(received.begin(), received.end(), 'x'));
  EXPECT_EQ(characters, written.load() * static_cast<long>(kLineLength));
}

}  // namespace
