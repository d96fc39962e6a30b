// The file destination closed while a write of another thread cannot finish (a terminal whose
// reader does not read): close returns within its bound, leaves the file open for that writer,
// and says so once on the debugger output.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "moxuTesting.h"
#include "tPseudoTerminal.h"
#include "trace/tFileTraceDestination.h"

using nTOVAL100::tFileTraceDestination;

namespace {

TEST(FileCloseBlocked, ACloseBesideAStuckWriteReturnsInTimeAndSaysItLeftTheFileOpen) {
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  tFileTraceDestination* const file = tFileTraceDestination::getInstance();
  ASSERT_NE(file, nullptr);
  std::string path = terminal.slaveName();
  char* argv[] = {&path[0]};
  file->configure(1, argv);
  ASSERT_EQ(file->open(), 1u);

  // Nobody reads the terminal: its buffer fills and a write blocks.
  std::atomic<long> written{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    const std::string line(200, 'x');
    while (!stop.load()) {
      file->put((line + "\n").c_str());
      written.fetch_add(1);
    }
    finished = true;
  });
  long seen = -1;
  for (int still = 0; still < 50;) {  // no write came back for half a second
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long now = written.load();
    still = now == seen ? still + 1 : 0;
    seen = now;
  }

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
  char drain[4096];
  while (!finished.load()) {
    pollfd readable{terminal.master(), POLLIN, 0};
    if (::poll(&readable, 1, 10) > 0 && ::read(terminal.master(), drain, sizeof drain) <= 0) break;
  }
  writer.join();
  std::string defaultPath = tFileTraceDestination::kDefaultPath;
  char* reset[] = {&defaultPath[0]};
  file->configure(1, reset);

  EXPECT_LT(took, std::chrono::milliseconds(1000));
  EXPECT_FALSE(file->isOpen());
  const std::string report = "\ntovalu: closing the trace file " + path + ": a write did not finish; the file is left open\n";
  EXPECT_EQ(said, report);
}

}  // namespace
