// The file destination's write interrupted by signals while it waits (a terminal whose reader
// does not read yet, signal handlers installed without restarting calls): the write goes on once
// the terminal is read, so no line loses bytes and no failure is reported.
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

void onSignal(int) {}

TEST(FileWriteInterrupted, AWriteInterruptedBySignalsGoesOnAndLosesNothing) {
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  tFileTraceDestination* const file = tFileTraceDestination::getInstance();
  ASSERT_NE(file, nullptr);
  std::string path = terminal.slaveName();
  char* argv[] = {&path[0]};
  file->configure(1, argv);
  ASSERT_EQ(file->open(), 1u);
  struct sigaction interrupting {}, previous {};
  interrupting.sa_handler = onSignal;
  sigemptyset(&interrupting.sa_mask);
  interrupting.sa_flags = 0;  // no SA_RESTART: a waiting write returns EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();

  // Nobody reads the terminal yet: its buffer fills and a write waits.
  const std::string line(200, 'x');
  std::atomic<long> written{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    while (!stop.load()) {
      file->put((line + "\n").c_str());
      written.fetch_add(1);
    }
    finished = true;
  });
  long seen = -1;
  for (int still = 0; still < 20;) {  // no write came back for 200 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long now = written.load();
    still = now == seen ? still + 1 : 0;
    seen = now;
  }
  for (int i = 0; i < 5; ++i) {
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  stop = true;
  std::string received;
  char chunk[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int quiet = 0; quiet < 20 && std::chrono::steady_clock::now() < deadline;) {
    pollfd readable{terminal.master(), POLLIN, 0};
    const ssize_t n = ::poll(&readable, 1, 10) > 0 ? ::read(terminal.master(), chunk, sizeof chunk) : 0;
    if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
    quiet = n > 0 || !finished.load() ? 0 : quiet + 1;
  }
  writer.join();
  file->close();
  const std::string said = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  sigaction(SIGUSR1, &previous, nullptr);
  std::string defaultPath = tFileTraceDestination::kDefaultPath;
  char* reset[] = {&defaultPath[0]};
  file->configure(1, reset);

  EXPECT_EQ(said.find("writing the trace file"), std::string::npos) << said;
  const long characters = static_cast<long>(std::count(received.begin(), received.end(), 'x'));
  EXPECT_EQ(characters, written.load() * static_cast<long>(line.size()));
}

}  // namespace
