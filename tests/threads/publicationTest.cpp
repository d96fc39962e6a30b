// Configuration on one thread while other threads write lines and evaluate checks: every reader
// sees the filter and the category table of before or after a configuration, whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assert/tAssertConfiguration.h"
#include "trace/tTraceDestinationBase.h"
#include "trace/tTrace.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;

namespace {

// Work is counted, not timed, so that a loaded machine that starves one side only makes the
// test take longer.
constexpr unsigned int kConfigurationSteps = 200;
constexpr long kLeastReads = 200;

// Counts the lines of each component it receives (lines start with "[name").
class tCountingDestination : public nTOVAL100::tTraceDestinationBase {
 public:
  using tTraceDestinationBase::put;
  iTraceDestination& put(const char* text, unsigned int length) override {
    std::lock_guard<std::mutex> guard(_guard);
    if (length >= 5 && std::memcmp(text, "[keep", 5) == 0) ++kept;
    else if (length >= 5 && std::memcmp(text, "[drop", 5) == 0) ++dropped;
    return *this;
  }
  const char* getDescription() const override { return "counting destination"; }

  long kept = 0;
  long dropped = 0;

 private:
  std::mutex _guard;
};

// Runs reader on several threads while writer runs kConfigurationSteps times; each reader
// reads at least kLeastReads times, and on until the writer is done.
template <typename tReader, typename tWriter>
void runConcurrently(int readers, tReader reader, tWriter writer) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < readers; ++i) {
    threads.emplace_back([&] {
      for (long n = 0; n < kLeastReads || !stop.load(std::memory_order_relaxed); ++n) reader();
    });
  }
  for (unsigned int step = 0; step < kConfigurationSteps; ++step) writer();
  stop = true;
  for (std::thread& thread : threads) thread.join();
}

TEST(Publication, LinesSeeTheFilterOfBeforeOrAfterAConfiguration) {
  tCountingDestination destination;
  tTrace trace;
  trace.setDestination(destination);
  trace.configure("--mutex on");
  // Each filter passes "keep" lines of verbosity 200 and rejects "drop" lines of verbosity 5; a
  // list seen half built or freed would let a "drop" line through or lose a "keep" line.
  const char* const filters[] = {
      "--filter verbosity>=100",
      "--filter \"compname==keep || compname==other && verbosity>=7\"",
      "--verbosity >=50 --compname ==keep",
      "--filter \"|| compname==keep\" --filter \"&& verbosity>=6\"",
  };
  std::atomic<long> keptWritten{0};
  unsigned int next = 0;
  runConcurrently(
      4,
      [&] {
        trace.putPrefix("keep", tSSVersion(), 1, "f.cpp", 200, tTrace::kTraceLine).put("k").endl();
        keptWritten.fetch_add(1, std::memory_order_relaxed);
        trace.putPrefix("drop", tSSVersion(), 2, "f.cpp", 5, tTrace::kTraceLine).put("d").endl();
      },
      [&] {
        trace.configure(filters[next++ % 4]);
        trace.pushConfiguration();
        trace.configure("--filter verbosity>=150");
        trace.popConfiguration();
      });
  trace.disableMutex();
  EXPECT_EQ(next, kConfigurationSteps);
  EXPECT_EQ(destination.dropped, 0);
  EXPECT_EQ(destination.kept, keptWritten.load());
}

TEST(Publication, ChecksSeeEveryCategoryWithItsSwitchesWhileCategoriesAreCreated) {
  const tAssertConfiguration::tHost host = {nullptr, true};
  tAssertConfiguration configuration(host);
  configuration.configure("--category flip --checks off --category zzz");
  std::atomic<long> wrong{0};
  unsigned int created = 0;
  runConcurrently(
      4,
      [&] {
        if (!configuration.checksAreEnabled("default")) wrong.fetch_add(1);
        if (configuration.breakOnViolationIsEnabled("warning")) wrong.fetch_add(1);
        if (!configuration.exceptionsAreEnabled("zzz")) wrong.fetch_add(1);
        // Only the checks switch of "flip" changes; the others keep their values.
        tAssertConfiguration::tConfigElem flip;
        if (!configuration.findCategory("flip", flip) || flip.terminateOnViolation || !flip.breakOnViolation ||
            !flip.preconditions || !flip.exceptions) {
          wrong.fetch_add(1);
        }
      },
      [&] {
        const std::string name = "c" + std::to_string(created++);
        // Names before and after the built-in ones, so that the table moves under the lookups.
        configuration.configure(("--category " + name + " --category A" + name + " --checks off").c_str());
        configuration.configure(created % 2 ? "--category flip --checks on" : "--category flip --checks off");
      });
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(configuration.getCategoryCount(), 4u + 2u + 2u * created);
  EXPECT_FALSE(configuration.checksAreEnabled("Ac0"));
}

}  // namespace
