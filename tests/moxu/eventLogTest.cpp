// The event logs of the platform stand-in: what the test capture records and the line format of
// the event log file (MOXU_EVENT_LOG=file:PATH).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "moxuTesting.h"
#include "platform/iLib.h"
#include "platform/moxDiagnostics.h"
#include "tEnvironment.h"
#include "tTempFolder.h"

namespace {

long recordedCallback(unsigned int event) { return static_cast<long>(event); }

// Gives each test a log file in a folder of its own and starts it with empty captures, so that
// exact file contents and event counts can be compared.
class EventLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_folder.path().empty());
    _path = _folder.file("events.log");
    // Held by pointer because the path is known only here. TearDown drops it while the folder
    // member still exists.
    _eventLog.reset(new tovaluTest::tScopedEnvironment("MOXU_EVENT_LOG", ("file:" + _path).c_str()));
    // Taking empties the capture. Events left by earlier tests would otherwise add to the counts
    // checked later.
    moxuTesting::takeLoggedEvents();
    moxuTesting::takePackageEvents();
  }
  void TearDown() override { _eventLog.reset(); }
  // Binary mode keeps line ends as written. A log that was never created reads as an empty string.
  std::string contents() const {
    std::ifstream in(_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const tovaluTest::tTempFolder _folder{"tovalu-eventlog"};
  std::string _path;
  std::unique_ptr<tovaluTest::tScopedEnvironment> _eventLog;
};

TEST_F(EventLogFile, OneLinePerCallWithEscapedFields) {
  pkgModulePackageEventLog(2, "libtovalu.so", "26.3.0f213 Dec 24 2026 01:02:03 tovalu Debug build", "ssMain",
                           &recordedCallback);
  _moxLogEvent("ssUser", ".\\source\\x:82 - ", 10, "a\tb", "%s failed with status %d\n", "lib\\name", -50601);
  pkgModulePackageEventLog(1, nullptr, nullptr, nullptr, nullptr);

  // Fields are separated by tabs, so a tab, newline or backslash inside a field is escaped: a,
  // tab, b becomes a\tb, and the message's final newline becomes \n, keeping one record per line.
  // Null strings leave empty fields, and the callback is not written.
  EXPECT_EQ(contents(), "package\t2\tlibtovalu.so\t26.3.0f213 Dec 24 2026 01:02:03 tovalu Debug build\tssMain\n"
                        "event\tssUser\t.\\\\source\\\\x:82 - \t10\ta\\tb\tlib\\\\name failed with status -50601\\n\n"
                        "package\t1\t\t\t\n");

  // The capture keeps the arguments as given, the callback included; the log does not call it.
  const std::vector<moxuTesting::tPackageEvent> packages = moxuTesting::takePackageEvents();
  ASSERT_EQ(packages.size(), 2u);
  EXPECT_EQ(packages[0].event, 2u);
  EXPECT_EQ(packages[0].callbackName, "ssMain");
  EXPECT_EQ(packages[0].callback, &recordedCallback);
  EXPECT_EQ(packages[1].callback, nullptr);
  const std::vector<moxuTesting::tLoggedEvent> events = moxuTesting::takeLoggedEvents();
  ASSERT_EQ(events.size(), 1u);
  // The captured message is formatted but not escaped: one backslash and a real newline.
  EXPECT_EQ(events[0].message, "lib\\name failed with status -50601\n");
}

TEST_F(EventLogFile, ModuleLoadsAndUnloadsAreLoggedAndASecondUnloadIsIgnored) {
  long status = 0;
  const iLib::tParamLoad absent = {1, "moxktp://localhost/nosuchmodule", 0};
  EXPECT_EQ(libLoad(absent, &status), nullptr);
  // A module that does not bring the library along (whose start would log events of its own).
  const iLib::tParamLoad twin = {1, kMoxKernelTwinLocator, 0};
  // Cleared so that the failed load's status cannot reach the check after the unloads.
  status = 0;
  iLib* lib = nullptr;
  {
    // The module path is overridden for the load alone; both unloads run without it.
    const tovaluTest::tScopedEnvironment modulePath("MOXU_MODULE_PATH", RECORDING_TWIN_FOLDER);
    lib = libLoad(twin, &status);
  }
  ASSERT_NE(lib, nullptr);
  libUnload(lib, &status);
  libUnload(lib, &status);
  EXPECT_EQ(status, 0);
  // Four calls give three lines: the failed load is logged with its status, the second unload adds
  // nothing and leaves status at 0.
  EXPECT_EQ(contents(), "module\tload\tmoxktp://localhost/nosuchmodule\t-50601\n"
                        "module\tload\tmoxktp://localhost/tovalk\t0\n"
                        "module\tunload\tmoxktp://localhost/tovalk\t0\n");
}

}  // namespace
