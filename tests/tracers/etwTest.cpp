// The etw destination with the real provider module. Wine records no ETW events, so the test is
// what Wine can show: the provider registers, every write is accepted, and the process that used
// it ends without an error from unregistering it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/iLib.h"
#include "tChildProcess.h"
#include "trace/tSystemTraceDestination.h"
#include "trace/tTrace.h"

using nTOVAL100::tSystemTraceDestination;
using nTOVAL100::tTrace;

namespace {

struct tEtwTesting {
  void (*enable)(int on);
  unsigned long (*writes)();
  unsigned long (*failedWrites)();
};

TEST(EtwDestination, FourThreadsWriteTenThousandLinesAndTheProcessEndsCleanly) {
  if (!tovaluTest::inFreshProcess()) {
    const tovaluTest::tChildResult child = tovaluTest::runCurrentTestInFreshProcess({"MOXU_DEBUG_OUTPUT=stderr"});
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.find("tovalu:"), std::string::npos) << child.output;
    return;
  }
  long status = 0;
  iLib* const lib = libLoad(iLib::tParamLoad{1, "moxktp://localhost/tovalu_etw", 0}, &status);
  ASSERT_NE(lib, nullptr) << status;
  const auto* testing = static_cast<const tEtwTesting*>(lib->getInterface("nTOVAL100://nEtwLineTracerTesting", 0));
  ASSERT_NE(testing, nullptr);
  // As if a session enabled the provider, so that every line is written.
  testing->enable(1);

  tTrace::getInstance().configure("--destination etw --mutex off");
  ASSERT_EQ(tTrace::getInstance().getDestination(),
            &tSystemTraceDestination::getInstance(tSystemTraceDestination::kEtw));
  const unsigned long before = testing->writes();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2500; ++i) {
        tTrace::getInstance()
            .putPrefix("etwtest", tSSVersion(1, 0, 0, 3, 1), 40, "tests/tracers/etwTest.cpp", 120, tTrace::kTraceLine)
            .put("thread ")
            .put(t)
            .put(" line ")
            .put(i)
            .endl();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(testing->writes() - before, 10000u);
  EXPECT_EQ(testing->failedWrites(), 0u);
  // The provider stays registered until the module unloads with the process.
}

}  // namespace
