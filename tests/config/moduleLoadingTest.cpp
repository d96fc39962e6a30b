// Module loading of the platform stand-in: locators, the module folder and the interface entry.
#include <gtest/gtest.h>

#include "config/iConfigTunnel.h"
#include "platform/iLib.h"
#include "tRecordingTwin.h"
#include "tRecordingTwinSession.h"

using tovaluTest::tScopedEnvironment;

namespace {

// The caller's status goes to libLoad by address and is not cleared here, so whatever it holds
// beforehand takes part in the test.
iLib* load(const char* locator, long& status, unsigned int version = 1) {
  const iLib::tParamLoad param = {version, locator, 0};
  return libLoad(param, &status);
}

TEST(ModuleLoading, RefusedLocatorsGiveNullAndAStatus) {
  struct tCase {
    const char* locator;
    unsigned int version;
    long expected;
  };
  // A module name has to be a single path component: "../tovalk" and "sub/tovalk" are refused as
  // bad locators instead of being searched for and reported as not found. The version is checked
  // too, since the twin's own locator is refused with version 2.
  const tCase cases[] = {
      {nullptr, 1, kMoxStatusLibBadLocator},
      {"", 1, kMoxStatusLibBadLocator},
      {"file:///tmp/tovalk", 1, kMoxStatusLibBadLocator},
      {"moxktp://otherhost/tovalk", 1, kMoxStatusLibBadLocator},
      {"moxktp://localhost", 1, kMoxStatusLibBadLocator},
      {"moxktp://localhost/", 1, kMoxStatusLibBadLocator},
      {"moxktp://localhost/../tovalk", 1, kMoxStatusLibBadLocator},
      {"moxktp://localhost/sub/tovalk", 1, kMoxStatusLibBadLocator},
      {kMoxKernelTwinLocator, 2, kMoxStatusLibBadLocator},
      {"moxktp://localhost/nosuchmodule", 1, kMoxStatusLibNotFound},
      // The library itself is a module file without the interface entry.
      {"moxktp://localhost/tovalu", 1, kMoxStatusLibBadModule},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.locator != nullptr ? c.locator : "(null)");
    // Starting from 0 makes sure the expected code was written by this call and not left over from
    // the case before.
    long status = 0;
    EXPECT_EQ(load(c.locator, status, c.version), nullptr);
    EXPECT_EQ(status, c.expected);
    // An earlier error is kept.
    status = -1;
    EXPECT_EQ(load(c.locator, status, c.version), nullptr);
    EXPECT_EQ(status, -1);
  }
  // Unloading null is accepted with or without a status, and leaves a status of 0 as it was.
  libUnload(nullptr, nullptr);
  long status = 0;
  libUnload(nullptr, &status);
  EXPECT_EQ(status, 0);
}

TEST(ModuleLoading, TwinNextToThePlatformLibraryOffersTheTunnel) {
  tScopedEnvironment path("MOXU_MODULE_PATH", nullptr);
  long status = 0;
  iLib* lib = load(kMoxKernelTwinLocator, status);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_NE(lib->getInterface(nTOVAL100::kConfigTunnelInterfaceName, 0), nullptr);
  // The recording twin would answer this name, so null shows that a different twin was loaded.
  EXPECT_EQ(lib->getInterface(tovaluTest::kRecordingTwinInterfaceName, 0), nullptr);
  EXPECT_EQ(lib->getInterface("nTOVAL100://nothing", 0), nullptr);
  EXPECT_EQ(lib->getInterface(nullptr, 0), nullptr);
  libUnload(lib, &status);
  EXPECT_EQ(status, 0);
}

TEST(ModuleLoading, ModulePathSelectsTheFolder) {
  {
    // The setting lasts until the end of the block, which gives each block its own module folder.
    tScopedEnvironment path("MOXU_MODULE_PATH", CONFIG_RECORDING_TWIN_FOLDER);
    long status = 0;
    iLib* lib = load(kMoxKernelTwinLocator, status);
    ASSERT_NE(lib, nullptr);
    // Loading alone would not tell the two twins apart, as both have the same locator; this name
    // does.
    EXPECT_NE(lib->getInterface(tovaluTest::kRecordingTwinInterfaceName, 0), nullptr);
    libUnload(lib, nullptr);
  }
  {
    // The recording folder holds no library: only the one folder is searched.
    tScopedEnvironment path("MOXU_MODULE_PATH", CONFIG_RECORDING_TWIN_FOLDER "/");
    long status = 0;
    // The table of refused locators expects kMoxStatusLibBadModule for this same locator, where
    // the file is found but has no entry. Not found here means the search did not fall back to
    // another folder.
    EXPECT_EQ(load("moxktp://localhost/tovalu", status), nullptr);
    EXPECT_EQ(status, kMoxStatusLibNotFound);
  }
  {
    // Empty counts as not set.
    tScopedEnvironment path("MOXU_MODULE_PATH", "");
    long status = 0;
    iLib* lib = load(kMoxKernelTwinLocator, status);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->getInterface(tovaluTest::kRecordingTwinInterfaceName, 0), nullptr);
    libUnload(lib, nullptr);
  }
}

}  // namespace
