// tovalu tail against a child process, on every system: two tails at once while the child writes
// 10 000 numbered lines, paced or as fast as it can, and ends. Each tail shows every line in order
// or counts it as dropped where it went missing, none corrupt, and ends by itself with the child.
// What the process traced reaches the terminal escaped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tChildProcess.h"
#include "tTempFolder.h"
#include "textFile.h"

using tovaluTest::runChild;
using tovaluTest::tChildResult;

namespace {

const std::string kChild = TOVALU_CONTROL_CHILD;
const std::string kCommand = TOVALU_COMMAND;

// What a tail of the numbered child showed: each numbered line in order, or counted as dropped
// where it went missing; nothing else but the waiting lines before them.
struct tTailAccount {
  unsigned long received = 0;
  unsigned long dropped = 0;
  bool cut = false;  // the process ended without closing the tail
  std::vector<std::string> faults;
};

tTailAccount account(const std::string& output) {
  tTailAccount result;
  std::istringstream lines(output);
  std::string line;
  unsigned long last = 0;
  unsigned long droppedHere = 0;
  const std::string prefix = "] line ";
  while (std::getline(lines, line)) {
    unsigned long count = 0;
    if (std::sscanf(line.c_str(), "tovalu: %lu lines dropped", &count) == 1) {
      droppedHere += count;
      continue;
    }
    if (line.find(" ended without closing the tail; its last lines may be missing") != std::string::npos) {
      result.cut = true;
      continue;
    }
    const std::size_t at = line.find(prefix);
    if (at == std::string::npos) {
      if (last != 0 || (line.find("] waiting ") == std::string::npos && line.find("] attached ") == std::string::npos))
        result.faults.push_back("unexpected: " + line);
      continue;
    }
    const unsigned long number = std::stoul(line.substr(at + prefix.size()));
    if (line.compare(0, 1, "[") != 0 || std::to_string(number) != line.substr(at + prefix.size()))
      result.faults.push_back("corrupt: " + line);
    // Every line between the last one shown and this one is said to be dropped, right here.
    if (number != last + 1 + droppedHere)
      result.faults.push_back("line " + std::to_string(number) + " after " + std::to_string(last) + " with " +
                              std::to_string(droppedHere) + " dropped");
    ++result.received;
    result.dropped += droppedHere;
    droppedHere = 0;
    last = number;
  }
  result.dropped += droppedHere;
  return result;
}

TEST(ControlTail, TwoTailsShowEveryLineInOrderOrSayItWasDropped) {
  for (const char* mode : {"tailed", "tailed-burst"}) {
    SCOPED_TRACE(mode);
    tovaluTest::tTempFolder folder("tail");
    const std::string pidFile = folder.file("pid");
    // The endpoint's folder on POSIX systems; Windows names its pipe after the process id alone.
    const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + folder.path(), "TVL_CONTROL=on",
                                                  "MOXU_DEBUG_OUTPUT=none"};
    tChildResult child;
    std::thread running([&] { child = runChild(kChild, {mode, pidFile, "2"}, environment); });
    std::string pid;
    for (int i = 0; i < 1000 && pid.empty(); ++i) {
      std::istringstream(tovaluTest::readFile(pidFile)) >> pid;
      if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tChildResult tails[2];
    std::vector<std::thread> tailing;
    if (!pid.empty()) {
      for (tChildResult& tail : tails)
        tailing.emplace_back([&tail, &pid, &environment] { tail = runChild(kCommand, {"tail", pid}, environment); });
    }
    for (std::thread& t : tailing) t.join();
    running.join();
    ASSERT_FALSE(pid.empty()) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    for (const tChildResult& tail : tails) {
      EXPECT_EQ(tail.exitCode, 0) << tail.output.substr(0, 2000);
      EXPECT_EQ(tail.output.find('\x1b'), std::string::npos);
      const tTailAccount seen = account(tail.output);
      EXPECT_EQ(seen.faults, std::vector<std::string>()) << tail.output.substr(0, 2000);
#if defined(_WIN32)
      // Windows stops the serving thread before the library hears of the exit; when it was busy
      // with the tails (or had not sent anything since they attached), the end cannot be sent,
      // and the command says so: what did arrive is still in order.
      if (seen.cut) {
        EXPECT_LE(seen.received + seen.dropped, 10000u);
        continue;
      }
#endif
      EXPECT_FALSE(seen.cut);
      EXPECT_NE(tail.output.find("] attached \\u{1B}[2J\n"), std::string::npos) << tail.output.substr(0, 2000);
      EXPECT_EQ(seen.received + seen.dropped, 10000u) << seen.received << " received";
      EXPECT_GT(seen.received, 0u);
    }
  }
}

}  // namespace
