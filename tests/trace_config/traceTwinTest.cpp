// What the library's trace sends to the kernel twin's trace: the start-up text and the lock's token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moxuTesting.h"
#include "tRecordingTwinSession.h"
#include "trace/tTrace.h"

using nTOVAL100::tTrace;
using tovaluTest::tScopedEnvironment;

namespace {

// configuredTexts() keeps only commands with this opcode, so whatever else the trace sends to the
// twin does not disturb the comparisons below.
constexpr std::uint32_t kConfigureText = 4;

class TraceToTwin : public tovaluTest::RecordingTwinTest {
 protected:
  // Texts of the configure commands sent since the last call.
  std::vector<std::string> configuredTexts() {
    std::vector<std::string> texts;
    // Taking the blocks uses them up, so each expectation sees only what was sent after the one
    // before it.
    for (const tovaluTest::tRecordedBlock& block : twin->takeBlocks()) {
      for (const tovaluTest::tRecordedCommand& command : block.commands) {
        if (command.opcode == kConfigureText) texts.push_back(command.text);
      }
    }
    return texts;
  }
};

TEST_F(TraceToTwin, EnvironmentTextIsAppliedAndForwarded) {
  tScopedEnvironment config("TVL_TRACE_CONFIG", "--timestamp on --prefixwidth 9");
  tTrace trace;
  EXPECT_EQ(trace.timeStampIsEnabled(), 1u);
  EXPECT_EQ(trace.getMinPrefixWidth(), 9u);
  EXPECT_EQ(configuredTexts(), std::vector<std::string>{"--timestamp on --prefixwidth 9"});
  // Without arguments, configure() applies the environment text again, and it is forwarded a
  // second time.
  trace.configure();
  EXPECT_EQ(configuredTexts(), std::vector<std::string>{"--timestamp on --prefixwidth 9"});
}

TEST_F(TraceToTwin, NothingIsSentWithoutTheVariable) {
  tScopedEnvironment config("TVL_TRACE_CONFIG", nullptr);
  tTrace trace;
  trace.configure();
  EXPECT_TRUE(configuredTexts().empty());
}

TEST_F(TraceToTwin, FirstEnableSendsTheLockToken) {
  tTrace trace;
  // The result is dropped on purpose: this discards anything sent during construction, leaving
  // only what enableMutex() sends.
  configuredTexts();
  trace.enableMutex();
  const iSync::tKernelToken token = trace.getMutexKernelToken();
  // The token travels as two decimal numbers joined by a colon, so a pair of 3 and 8 would give
  // "--mutex-kernel-token 3:8".
  EXPECT_EQ(configuredTexts(), std::vector<std::string>{"--mutex-kernel-token " + std::to_string(token.first) + ":" +
                                                        std::to_string(token.second)});
  // The lock is open now: later switches send nothing.
  trace.disableMutex();
  trace.enableMutex();
  EXPECT_TRUE(configuredTexts().empty());
  trace.disableMutex();
}

TEST_F(TraceToTwin, CalibrationAllocatesNoMoreThanAnAnswerHolds) {
  tTrace trace;
  // A twin that claims to need 4 GiB loads nothing and costs no such allocation; a plausible
  // length is read back.
  twin->answerInquireWith("--on --calibrate 5 6 7", 0xFFFFFFFFu, true);
  // Clears the mark, so that allocations made before calibrate() do not count.
  moxuTesting::takeLargestAllocation();
  trace.calibrate();
  EXPECT_LE(moxuTesting::takeLargestAllocation(), std::size_t{tTrace::kMaxCalibrationAnswer});
  char text[512];
  trace.inquire(text, sizeof text, nullptr);
  // The overheads stay at zero although the answer's text offers 5 6 7: the claimed length alone
  // rules it out.
  EXPECT_NE(std::string(text).find("--calibrate 0 0 0"), std::string::npos) << text;

  // 23 is the 22 characters of the text plus its terminating null.
  twin->answerInquireWith("--on --calibrate 5 6 7", 23, true);
  trace.calibrate();
  trace.inquire(text, sizeof text, nullptr);
  EXPECT_NE(std::string(text).find("--calibrate 5 6 7"), std::string::npos) << text;
}

TEST_F(TraceToTwin, KernelSideNeverForwards) {
  tScopedEnvironment config("TVL_TRACE_CONFIG", "--compver on");
  const tTrace::tHost kernelHost = {"TVL_TRACE_CONFIG", true};
  tTrace kernel(kernelHost);
  EXPECT_EQ(kernel.componentVersionIsEnabled(), 1u);
  kernel.enableMutex();
  // A nonzero second half shows that the lock was really opened, so the silence checked below is
  // not due to a missing token.
  EXPECT_NE(kernel.getMutexKernelToken().second, 0u);
  kernel.disableMutex();
  // Nothing was taken earlier, so this one check covers both construction and enableMutex().
  EXPECT_TRUE(configuredTexts().empty());
}

}  // namespace
