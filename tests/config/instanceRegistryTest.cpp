// The instance registry: target texts, handle allocation with its wrap rule and released-handle
// ring, lookups of handles that are not registered, and a registry that could not be built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "assert/tAssertConfiguration.h"
#include "config/configurationApi.h"
#include "config/internal/tInstanceRegistry.h"
#include "moxuTesting.h"
#include "tChildProcess.h"
#include "trace/tTrace.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tInstanceRegistry;
using nTOVAL100::tTrace;

namespace {

constexpr std::uint32_t kFirst = tInstanceRegistry::kFirstHandle;
constexpr std::uint32_t kLast = tInstanceRegistry::kLastHandle;

// Asks twice: a null buffer yields only the size, then the text is fetched into a string of that
// size. The size includes the terminating zero, which the last step cuts off, so a text of 3
// characters needs 4 and ends up as 3 again.
std::string inquireText(nTOVAL100::tConfigurable& target) {
  unsigned int needed = 0;
  target.inquire(nullptr, 0, &needed);
  std::string text(needed, '\0');
  target.inquire(&text[0], needed, nullptr);
  text.resize(needed > 0 ? needed - 1 : 0);
  return text;
}

// The same two steps through a handle. For a handle that is not registered needed stays 0, and the
// guard in the resize then gives an empty text instead of wrapping below zero.
std::string inquireText(tInstanceRegistry& registry, unsigned long handle) {
  unsigned int needed = 0;
  registry.inquire(handle, nullptr, 0, &needed);
  std::string text(needed, '\0');
  registry.inquire(handle, &text[0], needed, nullptr);
  text.resize(needed > 0 ? needed - 1 : 0);
  return text;
}

// A handle does not tell which singleton it stands for, so the configuration text read through it
// is compared with the texts read from the two singletons directly.
TEST(InstanceRegistry, TargetTextsSelectTheSingletons) {
  const std::string traceText = inquireText(tTrace::getInstance());
  const std::string assertText = inquireText(tAssertConfiguration::getInstance());
  ASSERT_NE(traceText, assertText) << "the two singletons must be told apart by their texts";

  // Long enough to show that a target's length does not matter: the beginning decides, for a match
  // as well as for a refusal.
  const std::string longTail(100000, 'x');
  const std::string longTrace = "user/trace" + longTail;
  const std::string longOther = "user/" + longTail;
  struct tCase {
    const char* target;
    const std::string* expected;  // null: no handle
  };
  // Null means the trace. Otherwise "user" and then one slash may come first, each optional, and
  // what follows has to begin with trace or assert. So "usertrace" and "user/assertions" match,
  // while a second slash, a capital or a leading blank does not.
  const tCase cases[] = {
      {nullptr, &traceText},
      {"user/trace", &traceText},
      {"trace", &traceText},
      {"usertrace", &traceText},
      {"user/traceANYTHING", &traceText},
      {longTrace.c_str(), &traceText},
      {"assert", &assertText},
      {"user/assert", &assertText},
      {"user/assertions", &assertText},
      {"user/status", nullptr},
      {"", nullptr},
      {"user", nullptr},
      {"user/", nullptr},
      {"user//trace", nullptr},
      {"Trace", nullptr},
      {" trace", nullptr},
      {"kerne/trace", nullptr},
      {longOther.c_str(), nullptr},
  };
  tInstanceRegistry registry;
  for (const tCase& c : cases) {
    // Cut to 40 characters to keep the long targets out of the failure message.
    SCOPED_TRACE(c.target == nullptr ? "(null)" : std::string(c.target).substr(0, 40));
    const unsigned long handle = registry.acquireInstance(c.target);
    if (c.expected == nullptr) {
      // Zero is the answer for a target that names nothing, so no valid handle may be zero.
      EXPECT_EQ(handle, 0u);
      continue;
    }
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(inquireText(registry, handle), *c.expected);
    registry.releaseInstance(handle);
  }
  EXPECT_EQ(registry.instanceCount(), 0u);
}

TEST(InstanceRegistry, HandlesGrowAndReleasedOnesAreNotReusedBeforeTheWrap) {
  tInstanceRegistry registry;
  std::vector<unsigned long> handles;
  for (int i = 0; i < 4; ++i) handles.push_back(registry.acquireInstance("trace"));
  EXPECT_EQ(handles, (std::vector<unsigned long>{kFirst, kFirst + 1, kFirst + 2, kFirst + 3}));
  // More releases than the ring holds: still none comes back before the counter wraps.
  for (unsigned long h : handles) registry.releaseInstance(h);
  // Each round uses up a new number although the one before was just released: 4 handles came
  // first and 20 follow, so the next is kFirst + 24.
  for (int i = 0; i < 20; ++i) registry.releaseInstance(registry.acquireInstance("trace"));
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 24);
  // The released handles are held back only once the counter has wrapped; until then counting
  // upwards alone prevents reuse.
  EXPECT_FALSE(registry.ringIsActive());
}

TEST(InstanceRegistry, AfterTheWrapTheLastFifteenReleasedAreHeldBack) {
  tInstanceRegistry registry;
  const unsigned long a = registry.acquireInstance("trace");
  const unsigned long b = registry.acquireInstance("trace");
  const unsigned long kept = registry.acquireInstance("trace");  // stays registered
  registry.releaseInstance(a);
  registry.releaseInstance(b);

  // Moves the counter to the end of the range, as handing out every handle in between would take
  // far too long.
  registry.setNextHandleCandidate(kLast - 1);
  EXPECT_EQ(registry.acquireInstance("trace"), kLast - 1);
  EXPECT_FALSE(registry.ringIsActive());
  // Handing out the last handle is what wraps the counter, so the ring becomes active with this
  // call and not with the next.
  EXPECT_EQ(registry.acquireInstance("trace"), kLast);
  EXPECT_TRUE(registry.ringIsActive());
  // a and b are in the ring, kept is registered.
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 3);
  // Confirms the numbering that the expectation above rests on: kFirst and kFirst + 1 were
  // released, kFirst + 2 is still held.
  ASSERT_EQ(kept, kFirst + 2);

  // Fifteen later releases push a and b out of the ring.
  std::vector<unsigned long> more;
  // These are kFirst + 4 to kFirst + 18, exactly as many as the ring holds, so releasing them
  // displaces everything released earlier.
  for (int i = 0; i < 15; ++i) more.push_back(registry.acquireInstance("trace"));
  for (unsigned long h : more) registry.releaseInstance(h);
  // Starts the search at the bottom again, where the two displaced handles should now be free.
  registry.setNextHandleCandidate(kFirst);
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst);
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 1);
  // kFirst + 3 is registered, then come the fifteen just released (in the ring).
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 19);
}

TEST(InstanceRegistry, SearchWrapsOnceThenReportsNoHandle) {
  tInstanceRegistry registry;
  // With a range this small a few calls exhaust it, so the full search can be seen to end.
  registry.setLastHandleForTesting(kFirst + 3);  // four handles
  std::vector<unsigned long> handles;
  for (int i = 0; i < 4; ++i) handles.push_back(registry.acquireInstance("trace"));
  EXPECT_EQ(handles.back(), kFirst + 3u);
  EXPECT_TRUE(registry.ringIsActive());

  long status = 0;
  // All four are registered. The search must stop after one pass through the range and report the
  // failure, not go round forever.
  EXPECT_EQ(registry.acquireInstance("trace", &status), 0u);
  EXPECT_EQ(status, tInstanceRegistry::kStatusNoHandle);

  // A released handle is in the ring: still none is free.
  registry.releaseInstance(kFirst + 1);
  // Cleared so that the second failure has to set it anew.
  status = 0;
  EXPECT_EQ(registry.acquireInstance("trace", &status), 0u);
  EXPECT_EQ(status, tInstanceRegistry::kStatusNoHandle);
  // The release did take effect; it is the ring, not the registration, that withholds the handle.
  EXPECT_EQ(registry.instanceCount(), 3u);
}

TEST(InstanceRegistry, SearchFromTheMiddleWrapsToAFreeHandle) {
  tInstanceRegistry registry;
  registry.setLastHandleForTesting(kFirst + 3);
  const unsigned long first = registry.acquireInstance("trace");
  // Leaves a gap at kFirst + 1 that can be reached only by wrapping past the end.
  registry.setNextHandleCandidate(kFirst + 2);
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 2);
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 3);
  // kFirst is taken: the search wraps and finds kFirst + 1.
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 1);
  EXPECT_EQ(first, kFirst);
}

// A handle is used up when it is chosen, before its entry is stored. If storing fails the caller
// gets 0, and the counter has moved on all the same.
TEST(InstanceRegistry, HandleTakenForAnEntryThatCouldNotBeMadeIsPassedOver) {
  const long liveBefore = moxuTesting::liveBlockCount();
  {
    tInstanceRegistry registry;
    // The first entry allocates the map.
    moxuTesting::failNthAllocation(1);
    long status = 0;
    EXPECT_EQ(registry.acquireInstance("trace", &status), 0u);
    // Disarmed right after the call under test, so that later allocations succeed.
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status, kMoxStatusMemoryNotAvailable);
    EXPECT_EQ(registry.instanceCount(), 0u);
    // kFirst was spent on the failed attempt, so the next number follows.
    EXPECT_EQ(registry.acquireInstance("trace"), kFirst + 1);

    // Seven more fill the map; growing it for the last handle of the range fails, and the
    // counter wraps all the same.
    for (int i = 0; i < 7; ++i) registry.acquireInstance("trace");
    registry.setNextHandleCandidate(kLast);
    moxuTesting::failNthAllocation(1);
    EXPECT_EQ(registry.acquireInstance("trace"), 0u);
    moxuTesting::resetAllocationFaults();
    EXPECT_TRUE(registry.ringIsActive());
    // The handle lost at the start was never registered and never released, so neither the map nor
    // the ring blocks it after the wrap.
    EXPECT_EQ(registry.acquireInstance("trace"), kFirst);
    // One entry after the first failure, seven that filled the map and this last one; the two
    // failed attempts left none.
    EXPECT_EQ(registry.instanceCount(), 9u);
  }
  // The registry is destroyed with its nine instances still registered, and neither they nor the
  // failed attempts may leave a block behind.
  EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore);
}

TEST(InstanceRegistry, HandlesThatAreNotRegisteredDoNothing) {
  tInstanceRegistry registry;
  const unsigned long released = registry.acquireInstance("trace");
  registry.releaseInstance(released);
  const unsigned long live = registry.acquireInstance("trace");
  ASSERT_EQ(live, kFirst + 1);
  // Zero, one already released, one not yet issued, the neighbours of the range on both sides, and
  // all bits set.
  std::vector<unsigned long> handles = {0, released, kFirst + 9, kFirst - 1, kLast + 1, 0xFFFFFFFFul};
  // Where unsigned long is wider than 32 bits: the same low 32 bits as a registered handle.
  if (sizeof(unsigned long) > 4) handles.push_back(static_cast<unsigned long>(0x100000000ull + live));
  for (unsigned long handle : handles) {
    SCOPED_TRACE(handle);
    // Recognisable contents, since an unknown handle must leave the buffer and the size as they
    // were, not report an empty text.
    char buffer[32] = "untouched";
    unsigned int needed = 1234;
    registry.inquire(handle, buffer, sizeof buffer, &needed);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(needed, 1234u);
    registry.configure(handle);
    // Would turn the process trace off if it got through; the last check of the test looks for
    // that.
    registry.configure(handle, "--off");
    // A count of 1 without an argument vector: the handle has to be rejected before the arguments
    // are looked at.
    registry.configure(handle, 1, nullptr);
    registry.pushConfiguration(handle);
    registry.popConfiguration(handle);
    registry.releaseInstance(handle);
    // The live instance must survive, above all the release of a handle that merely shares its low
    // 32 bits.
    EXPECT_EQ(registry.instanceCount(), 1u);
  }
  EXPECT_TRUE(tTrace::getInstance().isEnabled());
}

TEST(InstanceRegistry, UserInstancesReachTheSingleton) {
  tInstanceRegistry registry;
  tAssertConfiguration& assertion = tAssertConfiguration::getInstance();
  const unsigned long handle = registry.acquireInstance("user/assert");
  ASSERT_NE(handle, 0u);
  // Measured first because the singleton may already hold saved configurations.
  const unsigned int savedBefore = assertion.getSavedCount();
  registry.pushConfiguration(handle);
  EXPECT_EQ(assertion.getSavedCount(), savedBefore + 1);
  registry.configure(handle, "--category registryTest --checks off");
  nTOVAL100::tAssertConfiguration::tConfigElem switches;
  // Seen on the singleton itself: the registry passes calls on and keeps no configuration per
  // handle.
  EXPECT_TRUE(assertion.findCategory("registryTest", switches));
  EXPECT_FALSE(assertion.checksAreEnabled("registryTest"));
  char a0[] = "--category", a1[] = "registryTest", a2[] = "--checks";
  // The flag stands last without a value, which means on; that reverses the off set through the
  // text form.
  char* argv[] = {a0, a1, a2};
  registry.configure(handle, 3, argv);
  EXPECT_TRUE(assertion.checksAreEnabled("registryTest"));
  registry.popConfiguration(handle);
  EXPECT_EQ(assertion.getSavedCount(), savedBefore);
  registry.releaseInstance(handle);
}

TEST(InstanceRegistry, ConcurrentAcquisitionsGetDistinctHandles) {
  tInstanceRegistry registry;
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  // Sized before the threads start. Each thread then appends only to its own element, so the lists
  // need no lock.
  std::vector<std::vector<unsigned long>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&registry, &kept, t] {
      for (int i = 0; i < kRounds; ++i) {
        const unsigned long handle = registry.acquireInstance("trace");
        // Every other handle is kept, the rest given back at once.
        if (i % 2 == 0) {
          kept[t].push_back(handle);
        } else {
          registry.releaseInstance(handle);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<unsigned long> all;
  for (const auto& handles : kept) all.insert(all.end(), handles.begin(), handles.end());
  EXPECT_EQ(std::count(all.begin(), all.end(), 0ul), 0);
  std::sort(all.begin(), all.end());
  // Equal values are neighbours after sorting, so this finds a handle that was given out twice.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(registry.instanceCount(), all.size());
  // Before the wrap nothing is reused: every handle below the last one was issued exactly once.
  EXPECT_EQ(registry.acquireInstance("trace"), kFirst + kThreads * kRounds);
  // 4 threads with 200 rounds used 800 numbers, which the check above expects; half of them, 400,
  // were kept and are given back here.
  for (unsigned long handle : all) registry.releaseInstance(handle);
}

TEST(InstanceRegistry, RegistryThatCouldNotBeBuiltDoesNothing) {
  struct tCase {
    const char* name;
    void (*inject)();
    long expected;
  };
  // The constructor can fail at the lock or at the storage for the ring, its first allocation.
  // Each failure has its own status.
  const tCase cases[] = {
      {"lock", [] { moxuTesting::failNextSyncOpen(); }, kMoxStatusSyncFailed},
      {"ring", [] { moxuTesting::failNthAllocation(1); }, kMoxStatusMemoryNotAvailable},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const long liveBefore = moxuTesting::liveBlockCount();
    {
      // Armed before the registry exists, so that the fault strikes inside its constructor.
      c.inject();
      tInstanceRegistry registry;
      moxuTesting::resetAllocationFaults();
      EXPECT_EQ(registry.getStatus(), c.expected);
      long status = 0;
      EXPECT_EQ(registry.acquireInstance("trace", &status), 0u);
      // Each later call reports why the construction failed, not that handles ran out.
      EXPECT_EQ(status, c.expected);
      registry.releaseInstance(kFirst);
      registry.configure(kFirst, "--off");
      EXPECT_EQ(registry.instanceCount(), 0u);
    }
    // What was obtained before the construction failed must be given back too.
    EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore);
  }
}

TEST(InstanceRegistry, RegistryLeftWithInstancesFreesItsStorage) {
  const long liveBefore = moxuTesting::liveBlockCount();
  {
    tInstanceRegistry registry;
    // Twenty entries make the map grow beyond its first eight, so storage replaced on the way is
    // covered as well.
    for (int i = 0; i < 20; ++i) registry.acquireInstance("trace");
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore);
}

TEST(ConfigurationApi, FirstHandleOfAProcessAndItsSuccessors) {
  // A process of its own, so that nothing acquired before counts.
  const tovaluTest::tChildResult child =
      tovaluTest::runChild(CONFIG_FRESH_PROCESS, {"first-handles"}, {"TVL_TRACE_CONFIG", "TVL_ASSERT_CONFIG"});
  ASSERT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.exitCode, 0) << child.output;
}

TEST(ConfigurationApi, ExportedFunctionsReachTheProcessRegistry) {
  const unsigned long handle = nTOVAL100::acquireInstance("user/trace");
  ASSERT_NE(handle, 0u);
  unsigned int needed = 0;
  nTOVAL100::inquire(handle, nullptr, 0, &needed);
  // The reported size counts the terminating zero, which inquireText has removed.
  EXPECT_EQ(needed, inquireText(tTrace::getInstance()).size() + 1);
  // Save and restore enclose the three forms of configure, so the process trace ends as it began.
  nTOVAL100::pushConfiguration(handle);
  nTOVAL100::configure(handle, "--on");
  nTOVAL100::configure(handle);
  char a0[] = "--on";
  char* argv[] = {a0};
  nTOVAL100::configure(handle, 1, argv);
  nTOVAL100::popConfiguration(handle);
  nTOVAL100::releaseInstance(handle);
  char buffer[8] = "keep";
  needed = 5;
  // The handle has been released by now, so the exported function must leave buffer and size
  // alone, as the registry itself does.
  nTOVAL100::inquire(handle, buffer, sizeof buffer, &needed);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(needed, 5u);
  EXPECT_EQ(nTOVAL100::acquireInstance("user/status"), 0u);
}

}  // namespace
