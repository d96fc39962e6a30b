// A line or a check whose thread stops in the middle of reading the filter or the category table
// (a debugger, a starved thread, a page fault) while configuration replaces what it reads, and
// stays stopped well past a second: what it holds is still there when it goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "assert/tAssertConfiguration.h"
#include "tRecordingTraceDestination.h"
#include "tStalledPage.h"
#include "trace/tTrace.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;

namespace {

// Longer than a reader is ever expected to take: a reclamation that trusts age alone frees what
// the paused reader holds within this time.
constexpr auto kLongPause = std::chrono::milliseconds(1200);

TEST(PausedReader, LineKeepsTheFilterItWalksWhileTwoConfigurationsReplaceIt) {
  tovaluTest::tRecordingTraceDestination destination;
  tTrace trace;
  trace.setDestination(destination);
  trace.configure("--filter \"compname==a || compname==b\"");
  destination.writes.clear();
  {
    // The line's component name is read first by the filter walk, which stops there.
    tovaluTest::tStalledPage page("a");
    std::thread reader(
        [&] { trace.putPrefix(page.text(), tSSVersion(), 1, "f.cpp", 100, tTrace::kTraceLine).put("held").endl(); });
    ASSERT_TRUE(page.waitUntilStalled());
    trace.configure("--filter compname==x");
    std::this_thread::sleep_for(kLongPause);
    trace.configure("--filter \"compname==y || compname==z\"");
    page.resume();
    reader.join();
  }
  // The paused line was decided by the filter it started with: "a" passed it.
  ASSERT_EQ(destination.writes.size(), 1u);
  EXPECT_NE(destination.writes[0].find("held"), std::string::npos) << destination.writes[0];
  // Lines that start now see the last filter: "a" no longer passes, "z" does.
  trace.putPrefix("a", tSSVersion(), 1, "f.cpp", 100, tTrace::kTraceLine).put("late").endl();
  trace.putPrefix("z", tSSVersion(), 1, "f.cpp", 100, tTrace::kTraceLine).put("last").endl();
  ASSERT_EQ(destination.writes.size(), 2u);
  EXPECT_NE(destination.writes[1].find("last"), std::string::npos) << destination.writes[1];
}

TEST(PausedReader, CheckKeepsTheCategoryTableItSearchesWhileTwoConfigurationsReplaceIt) {
  const tAssertConfiguration::tHost host = {nullptr, true};
  tAssertConfiguration configuration(host);
  configuration.configure("--category paused --checks off");
  bool enabled = true;
  {
    tovaluTest::tStalledPage page("paused");
    std::thread reader([&] { enabled = configuration.checksAreEnabled(page.text()); });
    ASSERT_TRUE(page.waitUntilStalled());
    // Each text creates enough categories to need a larger table.
    std::string first;
    std::string second;
    for (int i = 0; i < 40; ++i) first += " --category first" + std::to_string(i);
    for (int i = 0; i < 400; ++i) second += " --category second" + std::to_string(i) + " --checks off";
    configuration.configure(first.c_str());
    std::this_thread::sleep_for(kLongPause);
    configuration.configure(second.c_str());
    page.resume();
    reader.join();
  }
  EXPECT_FALSE(enabled);
  EXPECT_EQ(configuration.getCategoryCount(), 4u + 1u + 40u + 400u);
  EXPECT_TRUE(configuration.checksAreEnabled("first39"));
  EXPECT_FALSE(configuration.checksAreEnabled("second399"));
}

}  // namespace
