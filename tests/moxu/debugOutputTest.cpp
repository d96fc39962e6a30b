// Where the debugger output goes: by default standard error on POSIX and the system's debugger
// print on Windows, or as MOXU_DEBUG_OUTPUT says.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tChildProcess.h"

namespace {

#if defined(_WIN32)
constexpr const char* kByDefault = "";  // the system's debugger print
constexpr const char* kSystemSetting = "MOXU_DEBUG_OUTPUT=debugger";
#else
constexpr const char* kByDefault = "probe 7\n";
constexpr const char* kSystemSetting = "MOXU_DEBUG_OUTPUT=syslog";
#endif

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DebugOutput, FollowsTheEnvironment) {
  const std::string path = ::testing::TempDir() + "moxu_debug_output.txt";
  std::remove(path.c_str());
  const struct {
    const char* setting;
    const char* onStandardError;
  } cases[] = {
      {"MOXU_DEBUG_OUTPUT", kByDefault},
      {"MOXU_DEBUG_OUTPUT=unknown", kByDefault},
      {"MOXU_DEBUG_OUTPUT=stderr", "probe 7\n"},
      {"MOXU_DEBUG_OUTPUT=none", ""},
      {kSystemSetting, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const tovaluTest::tChildResult result = tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {MOXU_DEBUG_OUTPUT_PROBE},
                                                                 {c.setting});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.onStandardError);
  }

  const std::string setting = "MOXU_DEBUG_OUTPUT=file:" + path;
  for (int run = 0; run < 2; ++run) {
    const tovaluTest::tChildResult result =
        tovaluTest::runChild(MOXU_DEBUG_OUTPUT_PROBE, {MOXU_DEBUG_OUTPUT_PROBE}, {setting});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.output, "");
  }
  EXPECT_EQ(readFile(path), "probe 7\nprobe 7\n");  // appended, not replaced
  std::remove(path.c_str());
}

}  // namespace
