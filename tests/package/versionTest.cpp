// The version functions: the library's own versions and the check of a caller's range.
#include <gtest/gtest.h>

#include <string>

#include "config/versionApi.h"
#include "moxuTesting.h"
#include "tovalu/version.h"

namespace {

using nTOVAL100::compareVersion;

// Text of every ssprintf call made by fn.
template <typename tFunction>
std::string debugOutputOf(tFunction fn) {
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  fn();
  std::string text = moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
  return text;
}

TEST(Version, CurrentAndOldestCompatibleLeaveTheStatusAlone) {
  for (long status : {0L, -5L, 88800L}) {
    long kept = status;
    const tSSVersion current = nTOVAL100::getCurrentVersion(kept);
    EXPECT_EQ(current.getPacked(), 0x1A30C0D5u);
    char text[tSSVersion::kTextSize];
    EXPECT_STREQ(current.toString(text), "26.3.0f213");
    EXPECT_STREQ(text, TOVALU_VERSION_TEXT);  // the build's one version
    EXPECT_EQ(nTOVAL100::getOldestCompatibleVersion(kept), tSSVersion(1, 0, 0, 1, 7, 0));
    EXPECT_EQ(kept, status);
  }
}

TEST(Version, CompareVersionFoldsTheCheckIntoTheStatusAndReportsErrors) {
  const tSSVersion v1_0a7(1, 0, 0, tSSVersion::kAlpha, 7);
  const tSSVersion v2_0f1(2, 0, 0, tSSVersion::kFinal, 1);
  const tSSVersion v26_3f213(26, 3, 0, tSSVersion::kFinal, 213);
  const tSSVersion v27_0f1(27, 0, 0, tSSVersion::kFinal, 1);
  const tSSVersion v30_0f1(30, 0, 0, tSSVersion::kFinal, 1);
  const tSSVersion v0_9f1(0, 9, 0, tSSVersion::kFinal, 1);
  struct tCase {
    long status;
    tSSVersion newest;
    tSSVersion oldest;
    const char* component;
    long expected;
    const char* message;  // null: nothing is printed
  };
  const tCase cases[] = {
      // A range the library covers: the check's result (0) replaces 0; a warning stays.
      {0, v27_0f1, v2_0f1, "mydriver", 0, nullptr},
      {0, v26_3f213, v26_3f213, "mydriver", 0, nullptr},
      {0, v1_0a7, v1_0a7, "mydriver", 0, nullptr},
      {12, v27_0f1, v2_0f1, "mydriver", 12, nullptr},
      // The library is older than the caller accepts.
      {0, v30_0f1, v27_0f1, "mydriver", kVersionStatusTooOld,
       "[tovalu] version check failed with status = -50710. Component 'mydriver' desires the range 27.0.0f1 - "
       "30.0.0f1 however the installed range is 1.0.0a7 - 26.3.0f213\n"},
      // Newer than the caller accepts, over a warning.
      {12, v0_9f1, v0_9f1, "mydriver", kVersionStatusTooNew,
       "[tovalu] version check failed with status = -50711. Component 'mydriver' desires the range 0.9.0f1 - "
       "0.9.0f1 however the installed range is 1.0.0a7 - 26.3.0f213\n"},
      // Without a component name, the caller's oldest version first.
      {0, v2_0f1, v27_0f1, nullptr, kVersionStatusBadRange,
       "[tovalu] version check failed with status = -50712. The calling component desires the range 27.0.0f1 - "
       "2.0.0f1 however the installed range is 1.0.0a7 - 26.3.0f213\n"},
      // An error on entry: no check, no message.
      {-7, v30_0f1, v27_0f1, "mydriver", -7, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << c.status << " range " << c.oldest.getPacked() << "-"
                                    << c.newest.getPacked());
    long status = c.status;
    const std::string printed = debugOutputOf([&] { compareVersion(c.newest, c.oldest, status, c.component); });
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(printed, c.message != nullptr ? c.message : "");
  }
}

TEST(Version, ComponentNameIsPrintedAsTextWhateverItHolds) {
  const tSSVersion tooNew(30, 0, 0, tSSVersion::kFinal, 1);
  for (const std::string& name : {std::string(10000, 'n'), std::string("%s%n%d%%%x%99999999s"), std::string()}) {
    long status = 0;
    const std::string printed = debugOutputOf([&] { compareVersion(tooNew, tooNew, status, name.c_str()); });
    EXPECT_EQ(status, kVersionStatusTooOld);
    EXPECT_EQ(printed, "[tovalu] version check failed with status = -50710. Component '" + name +
                           "' desires the range 30.0.0f1 - 30.0.0f1 however the installed range is 1.0.0a7 - "
                           "26.3.0f213\n");
  }
}

}  // namespace
