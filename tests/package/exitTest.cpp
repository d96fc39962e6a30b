// Programs that return from main while other threads still trace, check or use handles: each
// run is a fresh process that must end with main's exit code, within the child's own watchdog,
// with no sanitizer report, and with the lines written before the exit whole in the trace file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tChildProcess.h"
#include "tTempFolder.h"
#include "textFile.h"

namespace {

const std::string kChild = EXIT_CHILD;
constexpr int kExitCode = 3;
// Runs per shape; they cycle through the lock switch, the saved configuration and the destination.
constexpr int kRuns = 16;

using tovaluTest::contains;
using tovaluTest::readFile;

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// With the lock on, every line in the file is one that some thread finished (the line a thread
// never ended may carry the messages written after it), and every line ends in CR LF.
void expectWholeLines(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unterminated line at the end: " << text.substr(start);
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    const bool whole = endsWith(line, " end") || endsWith(line, "main started") || endsWith(line, "the last check") ||
                       contains(line, "Switching trace destination to ") || contains(line, "never ended");
    EXPECT_TRUE(whole) << "a torn line: [" << line << "]";
    start = end + 2;
  }
}

void runShape(const std::string& shape, int exitCode = kExitCode) {
  for (int run = 0; run < kRuns; ++run) {
    const bool mutex = (run & 1) != 0;
    const bool saved = (run & 2) != 0;
    const bool toFile = (run & 4) == 0;
    SCOPED_TRACE(shape + " run " + std::to_string(run) + (mutex ? " mutex on" : " mutex off") +
                 (saved ? " saved" : "") + (toFile ? " file" : " mox"));
    tovaluTest::tTempFolder folder("tovalu-exit");
    const std::string file = folder.file("trace.log");
    const std::string debugOutput = folder.file("debug.log");
    const tovaluTest::tChildResult child =
        tovaluTest::runChild(kChild, {shape, mutex ? "on" : "off", saved ? "yes" : "no", toFile ? file : "mox"},
                             {"MOXU_DEBUG_OUTPUT=file:" + debugOutput, "TVL_TRACE_CONFIG", "TVL_ASSERT_CONFIG"});
    ASSERT_TRUE(child.started);
    ASSERT_TRUE(child.exited) << "signal " << child.signal << "\n" << child.output;
    ASSERT_EQ(child.exitCode, exitCode) << child.output;
    if (exitCode == kExitCode) {
      EXPECT_TRUE(contains(child.output, "returning from main")) << child.output;
    }
    for (const char* report : {"Sanitizer", "runtime error", "double free", "pure virtual"})
      EXPECT_FALSE(contains(child.output, report)) << child.output;
    // A saved configuration popped at exit needs the line lock, which a thread inside its line
    // keeps: the stop goes on without it, and says so.
    if (mutex && saved && (shape == "exiting" || shape == "stuck")) {
      EXPECT_TRUE(contains(readFile(debugOutput), "\ntovalu: the trace stops without its line lock"));
    }
    if (!toFile) continue;
    const std::string text = readFile(file);
    // The first line, written before any other thread started, is in the file whole.
    EXPECT_TRUE(contains(text, "main started\r\n")) << text.substr(0, 400);
    // So is the violation line of a check that ended the process, when the lock keeps it apart.
    if (exitCode != kExitCode && mutex) {
      EXPECT_TRUE(contains(text, "the last check\r\n")) << text.substr(0, 400);
    }
    if (mutex) expectWholeLines(text);
  }
}

TEST(ExitWhileThreadsWork, AThreadEndedInsideItsLine) { runShape("exiting"); }

TEST(ExitWhileThreadsWork, AThreadStuckInsideItsLine) { runShape("stuck"); }

TEST(ExitWhileThreadsWork, ThreadsStillWritingAndChecking) { runShape("writing"); }

TEST(ExitWhileThreadsWork, ThreadsStillUsingHandles) { runShape("handles"); }

// terminate ends the process with exit code 1, from the thread of the failed check.
TEST(ExitWhileThreadsWork, AViolationTerminatesWhileThreadsWrite) { runShape("terminate", 1); }

}  // namespace
