// Configuration in a loop, one call a step, as a test driver or a tuning script does it: what
// configuration replaces is freed as the loop goes (memory stays bounded), and the cost of a step
// does not grow with the number of steps before it. Each loop runs in a fresh process, whose
// peak resident size is its own.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ctime>
#include <string>

#include "assert/tAssertConfiguration.h"
#include "moxuTesting.h"
#include "tChildProcess.h"
#include "trace/tTrace.h"

#if defined(__linux__)
#  include <sys/resource.h>
#endif

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;

namespace {

constexpr long kMostResidentMegabytes = 64;
const tAssertConfiguration::tHost kPrivateHost = {nullptr, true};

// Sanitizers keep freed memory in quarantine and shadow all of it, so sizes mean nothing there,
// and the loops take many times as long.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMeasurable = false;
#elif defined(__linux__)
constexpr bool kMeasurable = true;
#else
constexpr bool kMeasurable = false;  // the peak resident size is read through getrusage
#endif

long peakResidentMegabytes() {
#if defined(__linux__)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
#else
  return 0;
#endif
}

// Processor time of this process, in seconds: what the loop costs, whatever else the machine runs.
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The processor time of each third of 30 000 steps (step(i) for i from 0).
typedef std::array<double, 3> tThirds;
template <typename tStep>
tThirds thirdsOfThirtyThousandSteps(tStep step) {
  tThirds thirds = {};
  for (int third = 0; third < 3; ++third) {
    const double start = processorSeconds();
    for (int i = third * 10000; i < (third + 1) * 10000; ++i) step(i);
    thirds[third] = processorSeconds() - start;
  }
  return thirds;
}

// Runs the current test again in a fresh process and expects it to pass there.
void expectPassInFreshProcess() {
  const tovaluTest::tChildResult child = tovaluTest::runCurrentTestInFreshProcess();
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.exitCode, 0) << child.output;
}

#define TOVALU_LOOP_IN_FRESH_PROCESS()                                         \
  if (!kMeasurable) GTEST_SKIP() << "sizes are measured in the default build"; \
  if (!tovaluTest::inFreshProcess()) return expectPassInFreshProcess()

TEST(ConfigurationLoop, TenThousandCategoriesOneAStep) {
  TOVALU_LOOP_IN_FRESH_PROCESS();
  tAssertConfiguration configuration(kPrivateHost);
  for (int i = 0; i < 10000; ++i) configuration.configure(("--category c" + std::to_string(i)).c_str());
  EXPECT_EQ(configuration.getCategoryCount(), 4u + 10000u);
  EXPECT_LE(peakResidentMegabytes(), kMostResidentMegabytes);
}

TEST(ConfigurationLoop, ThirtyThousandCategoriesOneAStepInTimeLinearInTheSteps) {
  TOVALU_LOOP_IN_FRESH_PROCESS();
  tAssertConfiguration configuration(kPrivateHost);
  // The last third of the steps costs about what the first did; a step that copied what the
  // steps before it made would make it cost five times as much.
  const tThirds thirds = thirdsOfThirtyThousandSteps(
      [&](int i) { configuration.configure(("--category c" + std::to_string(i) + " --checks off").c_str()); });
  EXPECT_EQ(configuration.getCategoryCount(), 4u + 30000u);
  EXPECT_FALSE(configuration.checksAreEnabled("c29999"));
  EXPECT_LE(thirds[2], 2.5 * thirds[0] + 0.05)
      << thirds[0] << " s, then " << thirds[1] << " s, then " << thirds[2] << " s";
  EXPECT_LE(peakResidentMegabytes(), kMostResidentMegabytes);
}

TEST(ConfigurationLoop, ThirtyThousandStepsOfAGrowingFilter) {
  TOVALU_LOOP_IN_FRESH_PROCESS();
  tTrace trace;
  trace.configure("--filter compname==start");
  // An edit that adds a condition costs the same however long the filter is: the last third of
  // the steps costs about what the first did (a step that copied the filter would make it five
  // times as much).
  const tThirds thirds = thirdsOfThirtyThousandSteps(
      [&](int i) { trace.configure(("--filter \"|| compname==c" + std::to_string(i) + "\"").c_str()); });
  ASSERT_NE(trace.getFilter(), nullptr);
  EXPECT_FALSE(trace.getFilter()->hasFailed());
  EXPECT_TRUE(trace.getFilter()->passes("c29999", tSSVersion(), 1, "f.cpp", 0));
  EXPECT_TRUE(trace.getFilter()->passes("start", tSSVersion(), 1, "f.cpp", 0));
  EXPECT_FALSE(trace.getFilter()->passes("c30000", tSSVersion(), 1, "f.cpp", 0));
  EXPECT_LE(thirds[2], 2.5 * thirds[0] + 0.05)
      << thirds[0] << " s, then " << thirds[1] << " s, then " << thirds[2] << " s";
  EXPECT_LE(peakResidentMegabytes(), kMostResidentMegabytes);
}

TEST(ConfigurationLoop, HalfAMillionCategoriesInDescendingOrderFromOneText) {
  TOVALU_LOOP_IN_FRESH_PROCESS();
  std::string text;
  for (int i = 499999; i >= 0; --i) text += " --category c" + std::to_string(i);
  tAssertConfiguration configuration(kPrivateHost);
  const double start = processorSeconds();
  configuration.configure(text.c_str());
  const double seconds = processorSeconds() - start;
  EXPECT_EQ(configuration.getCategoryCount(), 4u + 500000u);
  EXPECT_TRUE(configuration.checksAreEnabled("c250000"));
  // Entering a category never moves those entered before it.
  EXPECT_LE(seconds, 2.0);
}

// Categories are never removed, so their number has a bound: text that names more (a control
// client's requests, say) is refused beyond it, said once, and the table stays as it was.
TEST(ConfigurationLoop, TheCategoriesStopAtTheirBound) {
  TOVALU_LOOP_IN_FRESH_PROCESS();
  const tAssertConfiguration::tHost userSide = {nullptr, false};
  tAssertConfiguration configuration(userSide);
  constexpr unsigned int kMost = tAssertConfiguration::kMostCategories;
  std::string text;
  for (unsigned int i = 4; i < kMost; ++i) text += " --category c" + std::to_string(i);
  configuration.configure(text.c_str());
  ASSERT_EQ(configuration.getCategoryCount(), kMost);

  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  configuration.configure("--category over1 --checks off --category over2 --break off --category c9 --checks off");
  configuration.configure("--category over3");
  const std::string said = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  EXPECT_EQ(configuration.getCategoryCount(), kMost);
  EXPECT_FALSE(configuration.checksAreEnabled("over1"));
  // The flags after a refused name change nothing; a name already there is still selected.
  EXPECT_TRUE(configuration.checksAreEnabled("default"));
  EXPECT_TRUE(configuration.breakOnViolationIsEnabled("default"));
  EXPECT_FALSE(configuration.checksAreEnabled("c9"));
  const std::string line = "tovalu: tAssertConfiguration::configure: --category: a new category is not entered: the "
                           "table holds its most, " +
                           std::to_string(kMost) + " categories; flags are ignored until the next --category\n";
  // Said once for all three names refused.
  const std::size_t at = said.find(line);
  EXPECT_EQ(at, 0u) << said;
  EXPECT_EQ(said.find("holds its most", at + line.size()), std::string::npos) << said;
}

}  // namespace
