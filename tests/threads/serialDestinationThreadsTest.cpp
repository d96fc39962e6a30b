// The serial destination written by eight threads at once while a configuration closes and reopens
// the port again and again: no put uses a port object that a close has taken away, and once the
// writers are done the port sends exactly what it is given.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tPseudoTerminal.h"
#include "trace/tSerialTraceDestination.h"

using nTOVAL100::tSerialTraceDestination;

namespace {

// Reads and keeps what arrives on the terminal until told to stop and nothing more is waiting.
class tDrain {
 public:
  explicit tDrain(int master) : _thread([this, master] { run(master); }) {}
  std::string stop() {
    _stop = true;
    _thread.join();
    return _received;
  }

 private:
  void run(int master) {
    for (;;) {
      pollfd entry{master, POLLIN, 0};
      if (::poll(&entry, 1, 10) != 1 || (entry.revents & POLLIN) == 0) {
        if (_stop.load()) return;
        // Nothing yet, or no slave side open (between a close and an open).
        std::this_thread::yield();
        continue;
      }
      char chunk[512];
      const ssize_t n = ::read(master, chunk, sizeof chunk);
      if (n > 0) _received.append(chunk, static_cast<std::size_t>(n));
    }
  }

  std::atomic<bool> _stop{false};
  std::string _received;
  std::thread _thread;
};

TEST(SerialDestinationThreads, PutsWhileTheConfigurationClosesAndReopensThePort) {
  constexpr int kWriters = 8;
  constexpr int kPuts = 300;
  constexpr int kMostPuts = 20 * kPuts;
  constexpr int kReopens = 200;
  tovaluTest::tPseudoTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  tSerialTraceDestination* serial = tSerialTraceDestination::getInstance();
  ASSERT_NE(serial, nullptr);
  ASSERT_EQ(serial->open(), 1u);
  tDrain drain(terminal.master());

  std::atomic<int> ready{0};
  std::atomic<bool> reopened{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t) {
    writers.emplace_back([&] {
      ++ready;
      // At least kPuts rounds, and on while the reopening goes on, up to kMostPuts: a slow
      // reopening (a loaded machine, a sanitizer serialising the atomics) is left to end alone.
      // Past kPuts each round yields, so that the configuring thread gets its turns.
      for (int i = 0; i < kPuts || (!reopened.load() && i < kMostPuts); ++i) {
        serial->put("ab\n", 3);
        serial->put("cd");
        if (i >= kPuts) std::this_thread::yield();
      }
    });
  }
  while (ready.load() < kWriters) std::this_thread::yield();
  unsigned long opened = 0;
  for (int n = 0; n < kReopens; ++n) {
    serial->close();
    opened += serial->open();
  }
  reopened = true;
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(opened, static_cast<unsigned long>(kReopens));

  serial->put("end\n");
  const std::string received = drain.stop();
  serial->close();
  // Mixed as the writers and the reopening let them through, but only their bytes, and the
  // last text whole at the end.
  EXPECT_EQ(received.find_first_not_of("abcd\n\r"), received.find("end"));
  const std::string last = "end\n\r";
  EXPECT_EQ(received.size() >= last.size() ? received.substr(received.size() - last.size()) : received, last);
}

}  // namespace
