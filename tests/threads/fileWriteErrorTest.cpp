// The file destination written by several threads at once (the trace's lock off) when every
// write fails: the failure is still reported once, and the report's flag is not raced for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "moxuTesting.h"
#include "trace/tFileTraceDestination.h"

using nTOVAL100::tFileTraceDestination;

namespace {

TEST(FileWriteError, ReportedOnceWhileThreadsWriteWithoutTheTraceLock) {
  struct stat device {};
  if (stat("/dev/full", &device) != 0) GTEST_SKIP() << "no /dev/full";
  tFileTraceDestination* const file = tFileTraceDestination::getInstance();
  ASSERT_NE(file, nullptr);
  std::string path = "/dev/full";
  char* argv[] = {&path[0]};
  file->configure(1, argv);
  ASSERT_EQ(file->open(), 1u);
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([file] {
      for (int i = 0; i < 200; ++i) file->put("a line that cannot be written\n");
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::string reported = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  file->close();
  std::string defaultPath = tFileTraceDestination::kDefaultPath;
  char* reset[] = {&defaultPath[0]};
  file->configure(1, reset);
  const std::string report = "\ntovalu: writing the trace file /dev/full failed: ";
  EXPECT_EQ(reported.find(report), 0u) << reported;
  EXPECT_EQ(reported.find(report, 1), std::string::npos) << reported;
}

}  // namespace
