// The kernel twin module: its tunnel run directly with hand-made blocks, and its services reached
// through the configuration API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/configurationApi.h"
#include "config/iConfigTunnel.h"
#include "platform/iLib.h"
#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"
#include "tRecordingTwinSession.h"

using nTOVAL100::iConfigTunnel;
using nTOVAL100::tCommandBlock;
using nTOVAL100::tCommandRecord;
using tovaluTest::addressOf;
using tovaluTest::tScopedEnvironment;

namespace {

// Loads the twin and talks to its tunnel directly, so the tests can send blocks the library would
// not build. The helpers wrap single records: acquire returns the kernel handle that the others
// need, and each test gives its handles back with opcode 2.
class KernelTwin : public ::testing::Test {
 protected:
  void SetUp() override {
    long status = 0;
    const iLib::tParamLoad param = {1, kMoxKernelTwinLocator, 0};
    _module = libLoad(param, &status);
    ASSERT_NE(_module, nullptr) << "status " << status;
    tunnel = static_cast<iConfigTunnel*>(_module->getInterface(nTOVAL100::kConfigTunnelInterfaceName, 0));
    ASSERT_NE(tunnel, nullptr);
  }
  // The tunnel belongs to the module, so it must not be used after this.
  void TearDown() override { libUnload(_module, nullptr); }

  static tCommandRecord record(std::uint32_t opcode, std::uint64_t a1 = 0, std::uint64_t a2 = 0, std::uint64_t a3 = 0) {
    tCommandRecord r{};
    r.opcode = opcode;
    r.argument1 = a1;
    r.argument2 = a2;
    r.argument3 = a3;
    return r;
  }

  // Sends one record for kernel handle kh, as the library does.
  void sendOne(std::uint32_t kh, const tCommandRecord& r) {
    // Cleared first, so the fifteen unused records hold zeros. The block lives only for this call,
    // which is enough because the tests read the results as soon as send returns.
    tCommandBlock block{};
    block.kernelHandle = kh;
    block.count = 1;
    block.records[0] = r;
    tunnel->send(&block, sizeof block, 0, 0);
  }

  std::uint32_t acquire(const char* name, std::uint32_t length) {
    // Starts as all ones, so a refusal counts only if the twin really writes 0. A result word left
    // untouched would look like a known service.
    std::uint32_t result = 0xFFFFFFFFu;
    sendOne(0, record(1, addressOf(&result), addressOf(name), length));
    return result;
  }

  // The first record has no buffer and fetches only the size, the second fetches the text. If the
  // twin does not answer, needed stays 0 and the text is empty.
  std::string inquire(std::uint32_t kh) {
    unsigned int needed = 0;
    sendOne(kh, record(5, 0, 0, addressOf(&needed)));
    std::string text(needed, '\0');
    if (needed > 0) sendOne(kh, record(5, addressOf(&text[0]), needed, 0));
    text.resize(needed > 0 ? needed - 1 : 0);
    return text;
  }

  // As a member it is set before SetUp loads the module and restored after TearDown has unloaded
  // it.
  tScopedEnvironment _modulePath{"MOXU_MODULE_PATH", nullptr};
  iLib* _module = nullptr;
  iConfigTunnel* tunnel = nullptr;
};

TEST_F(KernelTwin, AcquireKnowsItsServicesByExactName) {
  const std::string longName(5000, 't');
  struct tCase {
    const char* name;
    std::uint32_t length;
    bool known;
  };
  // The length decides how much of the name is read: "traceXYZ" with 5 is "trace", while "trace"
  // with 4 is "trac" and unknown. A null name must be refused even when it comes with a length.
  const tCase cases[] = {
      {"trace", 5, true},
      {"assert", 6, true},
      {"traceXYZ", 5, true},  // only the given length counts
      {"trace", 4, false},
      {"tracex", 6, false},
      {"", 0, false},
      {nullptr, 0, false},
      {nullptr, 5, false},
      {"Trace", 5, false},
      {longName.c_str(), 5000, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "(null)" : std::string(c.name).substr(0, 20));
    const std::uint32_t kh = acquire(c.name, c.length);
    EXPECT_EQ(kh != 0, c.known) << kh;
    if (kh != 0) sendOne(kh, record(2));
  }
  const std::uint32_t first = acquire("trace", 5);
  const std::uint32_t second = acquire("trace", 5);
  EXPECT_NE(first, 0u);
  // Acquiring one service twice gives two separate handles, and each has to be released.
  EXPECT_NE(first, second);
  sendOne(first, record(2));
  sendOne(second, record(2));
}

TEST_F(KernelTwin, BlockRunsAtMostSixteenRecordsAndNoMoreThanItsSize) {
  const std::uint32_t kh = acquire("assert", 6);
  ASSERT_NE(kh, 0u);
  // Room for a seventeenth record right behind the block, which a twin must never run.
  struct {
    tCommandBlock block;
    tCommandRecord beyond;
  } area{};
  unsigned int needed[17];
  struct tCase {
    const char* name;
    std::uint32_t count;
    unsigned int size;
    unsigned int expectedRuns;
  };
  const tCase cases[] = {
      {"seventeen claimed", 17, 520, 16},      {"all bits claimed", 0xFFFFFFFFu, 520, 16},
      {"exactly sixteen", 16, 520, 16},        {"three", 3, 520, 3},
      {"size holds three", 16, 8 + 3 * 32, 3}, {"size smaller than the header", 16, 4, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    area.block.kernelHandle = kh;
    area.block.count = c.count;
    for (std::uint32_t i = 0; i < 16; ++i) area.block.records[i] = record(5, 0, 0, addressOf(&needed[i]));
    area.beyond = record(5, 0, 0, addressOf(&needed[16]));
    std::memset(needed, 0, sizeof needed);
    tunnel->send(&area.block, c.size, 0, 0);
    unsigned int runs = 0;
    for (unsigned int n : needed) runs += n != 0 ? 1 : 0;
    EXPECT_EQ(runs, c.expectedRuns);
    EXPECT_EQ(needed[16], 0u);
  }
  sendOne(kh, record(2));
}

// The part of an assertion configuration text that describes one category.
std::string categoryPart(const std::string& text, const std::string& name) {
  // The space after the name makes the match exact: looking for "twin" does not find "twinLength".
  const std::size_t at = text.find(" --category " + name + " ");
  if (at == std::string::npos) return std::string();
  // For the last category the second find returns npos. The length is then far too large, and
  // substr stops at the end of the text.
  return text.substr(at, text.find(" --category ", at + 1) - at);
}

TEST_F(KernelTwin, CommandsRunAgainstTheServiceInOrder) {
  const std::uint32_t kh = acquire("assert", 6);
  ASSERT_NE(kh, 0u);
  const std::string before = categoryPart(inquire(kh), "default");
  // The checks must be on at first, otherwise switching them off below would prove nothing.
  ASSERT_NE(before.find("--checks on"), std::string::npos) << before;

  // Push, then two texts in one block. The first is read only as far as its length.
  const char bounded[] = "--category twinLength --checks off";
  const char full[] = "--category default --checks off";
  tCommandBlock block{};
  block.kernelHandle = kh;
  block.count = 3;
  block.records[0] = record(6);
  // The first 22 characters are "--category twinLength " with its trailing space. The "--checks
  // off" behind them must stay unread, so the new category keeps its checks on.
  block.records[1] = record(4, addressOf(bounded), 22);
  // One less than the array, which leaves out the terminating null.
  block.records[2] = record(4, addressOf(full), sizeof full - 1);
  tunnel->send(&block, sizeof block, 0, 0);
  const std::string configured = inquire(kh);
  EXPECT_NE(categoryPart(configured, "twinLength").find("--checks on"), std::string::npos) << configured;
  EXPECT_NE(categoryPart(configured, "default").find("--checks off"), std::string::npos) << configured;

  // Undoes the push that opened the block, so the default category must read exactly as before.
  sendOne(kh, record(7));
  EXPECT_EQ(categoryPart(inquire(kh), "default"), before);

  // Unknown opcodes, commands for released or unknown handles are ignored.
  sendOne(kh, record(99));
  // The handle is dead from here on. The two inquiries that follow, one with it and one with 0,
  // must leave needed at zero.
  sendOne(kh, record(2));
  unsigned int needed = 0;
  sendOne(kh, record(5, 0, 0, addressOf(&needed)));
  sendOne(0, record(5, 0, 0, addressOf(&needed)));
  EXPECT_EQ(needed, 0u);
  // A null block must be ignored whatever size comes with it. Returning from the call is the whole
  // check.
  tunnel->send(nullptr, 520, 0, 0);
}

TEST_F(KernelTwin, InquireFollowsTheConventionForTheCallersBuffer) {
  const std::uint32_t kh = acquire("assert", 6);
  ASSERT_NE(kh, 0u);
  const std::string full = inquire(kh);
  // The text has to be longer than the 8 bytes offered below, or nothing would be cut off.
  ASSERT_GT(full.size(), 10u);
  char buffer[16];
  std::memset(buffer, 'z', sizeof buffer);
  unsigned int needed = 0;
  sendOne(kh, record(5, addressOf(buffer), 8, addressOf(&needed)));
  // The size reported is that of the whole text, even though only 7 characters and the terminator
  // fit into 8 bytes.
  EXPECT_EQ(needed, full.size() + 1);
  EXPECT_EQ(std::string(buffer), full.substr(0, 7));
  // The first byte behind the announced size must keep its filling.
  EXPECT_EQ(buffer[8], 'z');
  sendOne(kh, record(2));
}

TEST_F(KernelTwin, ReachedThroughTheConfigurationApi) {
  struct tCase {
    const char* target;
    const char* text;     // applied with configure(handle, text)
    const char* visible;  // what inquire then shows
  };
  const tCase cases[] = {
      {"kernel/assert", "--category apiTwin --break off", " --category apiTwin --terminate off --break off"},
      {"kernel/trace", "--compname off --prefixwidth 7", " --compname off "},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.target);
    const unsigned long handle = nTOVAL100::acquireInstance(c.target);
    ASSERT_NE(handle, 0u);
    nTOVAL100::pushConfiguration(handle);
    nTOVAL100::configure(handle, c.text);
    unsigned int needed = 0;
    nTOVAL100::inquire(handle, nullptr, 0, &needed);
    ASSERT_GT(needed, 0u);
    // Filled with z rather than zeros, so the length check below holds only if the twin writes the
    // terminator itself, in the last byte.
    std::vector<char> text(needed, 'z');
    unsigned int again = 0;
    nTOVAL100::inquire(handle, text.data(), needed, &again);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(std::strlen(text.data()), needed - 1);
    if (c.visible != nullptr) {
      EXPECT_NE(std::string(text.data()).find(c.visible), std::string::npos) << text.data();
    }
    // The pop takes back the settings of this round.
    nTOVAL100::popConfiguration(handle);
    nTOVAL100::configure(handle);  // the twin's own (unset) variable
    nTOVAL100::releaseInstance(handle);
  }
  // A service the twin does not have gives no handle.
  EXPECT_EQ(nTOVAL100::acquireInstance("kernel/status"), 0u);
  EXPECT_EQ(nTOVAL100::acquireInstance(("kernel/" + std::string(10000, 'a')).c_str()), 0u);
  // An empty service name is sent like any other, and it is this twin that refuses it.
  EXPECT_EQ(nTOVAL100::acquireInstance("kernel"), 0u);
}

// The text of a configuration API target under the inquire convention.
std::string inquireText(unsigned long handle) {
  // Stays 0 for a handle that is not registered. The second call is then skipped and the text is
  // empty.
  unsigned int needed = 0;
  nTOVAL100::inquire(handle, nullptr, 0, &needed);
  std::string text(needed, '\0');
  if (needed > 0) nTOVAL100::inquire(handle, &text[0], needed, nullptr);
  text.resize(needed > 0 ? needed - 1 : 0);
  return text;
}

// The three numbers after " --calibrate ".
std::vector<unsigned long> overheads(const std::string& text) {
  std::vector<unsigned long> numbers;
  const std::size_t at = text.find(" --calibrate ");
  if (at == std::string::npos) return numbers;
  // 13 is the length of " --calibrate " with both spaces, so p stands on the first digit.
  const char* p = text.c_str() + at + 13;
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    // strtoul skips leading blanks and leaves end behind the digits it read, so each round goes on
    // with the next number. Text that is not a number would give 0, which the callers' checks on
    // the values notice.
    numbers.push_back(std::strtoul(p, &end, 10));
    p = end;
  }
  return numbers;
}

TEST_F(KernelTwin, TwinTraceMeasuresWhatTheLibraryTraceCalibratesWith) {
  const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
  ASSERT_NE(handle, 0u);
  // Makes the twin measure, after which its text carries the three figures. Each must be at least
  // 1, so a figure left at zero fails the test.
  nTOVAL100::configure(handle, "--calibrate");
  const std::vector<unsigned long> measured = overheads(inquireText(handle));
  ASSERT_EQ(measured.size(), 3u);
  for (unsigned long v : measured) EXPECT_GE(v, 1u);

  // A library trace fetches the twin's figures.
  nTOVAL100::tTrace trace;
  trace.calibrate();
  unsigned int needed = 0;
  trace.inquire(nullptr, 0, &needed);
  std::string own(needed, '\0');
  trace.inquire(&own[0], needed, nullptr);
  // The twin's text is read again here, after the library has calibrated, so both sides show the
  // figures that hold at this moment.
  EXPECT_EQ(overheads(own), overheads(inquireText(handle)));
  nTOVAL100::releaseInstance(handle);
}

TEST_F(KernelTwin, CalibrationKeepsTheTwinsSwitchAndCentresBackToBackDeltas) {
  const unsigned long handle = nTOVAL100::acquireInstance("kernel/trace");
  ASSERT_NE(handle, 0u);
  nTOVAL100::pushConfiguration(handle);
  for (const char* state : {"--off ", "--on "}) {
    nTOVAL100::configure(handle, state);
    nTOVAL100::configure(handle, "--calibrate");
    EXPECT_EQ(inquireText(handle).rfind(state, 0), 0u) << inquireText(handle);
  }

  // Lines with nothing between them: each delta is the gap less the twin's measured cost, which
  // is a typical gap, so the deltas are small and about as many fall below zero as above. A busy
  // machine can stretch the gaps of one round (the calibration's or the lines'), so the round is
  // measured again, a few times at most, until one holds.
  constexpr int kLines = 401;
  constexpr int kRounds = 5;
  std::string failure;
  for (int round = 0; round < kRounds; ++round) {
    tovaluTest::tRecordingTraceDestination destination;
    nTOVAL100::tTrace trace;
    trace.setDestination(destination);
    trace.configure("--timedelta on --compname off --linenumber off --filename off --truncation off --prefixwidth 0");
    trace.calibrate();
    const std::vector<unsigned long> cost = overheads(inquireText(handle));
    ASSERT_EQ(cost.size(), 3u);
    for (int i = 0; i <= kLines; ++i)
      trace.putPrefix("c", tSSVersion(), 1, "f", 105, nTOVAL100::tTrace::kTraceLine).endl();
    std::vector<long long> deltas;
    for (std::size_t i = 1; i < destination.writes.size(); ++i) {  // the first line follows the calibration
      deltas.push_back(static_cast<long long>(std::strtoull(destination.writes[i].c_str() + 1, nullptr, 10)));
    }
    ASSERT_EQ(deltas.size(), static_cast<std::size_t>(kLines));
    const auto below = std::count_if(deltas.begin(), deltas.end(), [](long long d) { return d < 0; });
    std::vector<long long> sizes;
    for (long long d : deltas) sizes.push_back(d < 0 ? -d : d);
    std::nth_element(sizes.begin(), sizes.begin() + kLines / 2, sizes.end());
    ASSERT_GT(cost[2], 1u);
    const long long median = sizes[kLines / 2];
    if (below < kLines * 9 / 10 && median <= static_cast<long long>(cost[2]) * 2 + 50) {
      failure.clear();
      break;
    }
    failure = "cost " + std::to_string(cost[2]) + ", deltas below zero " + std::to_string(below) + ", median size " +
              std::to_string(median);
  }
  EXPECT_EQ(failure, "") << "in each of " << kRounds << " rounds";
  nTOVAL100::popConfiguration(handle);
  nTOVAL100::releaseInstance(handle);
}

TEST_F(KernelTwin, ConfigureFromTheTwinsOwnVariables) {
  struct tCase {
    const char* target;
    const char* variable;
    const char* text;
    const char* visible;
  };
  const tCase cases[] = {
      {"kernel/trace", "TVLK_TRACE_CONFIG", "--linenumber off", " --linenumber off "},
      {"kernel/assert", "TVLK_ASSERT_CONFIG", "--category twinEnv --terminate on",
       " --category twinEnv --terminate on"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.target);
    const unsigned long handle = nTOVAL100::acquireInstance(c.target);
    ASSERT_NE(handle, 0u);
    nTOVAL100::pushConfiguration(handle);
    {
      tScopedEnvironment variable(c.variable, c.text);
      nTOVAL100::configure(handle);
    }
    EXPECT_NE(inquireText(handle).find(c.visible), std::string::npos) << inquireText(handle);
    nTOVAL100::popConfiguration(handle);
    nTOVAL100::releaseInstance(handle);
  }
}

}  // namespace
