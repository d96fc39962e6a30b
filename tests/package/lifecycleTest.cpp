// The module's start and stop, each in a fresh process: the package events and the twin's load and
// unload as the platform's event log file records them, a start without a twin, the order of the
// start-up configuration, and programs that leave state behind at exit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "package/tModulePackage.h"
#include "platform/tClass.h"
#include "tChildProcess.h"
#include "tTempFolder.h"
#include "textFile.h"

using tovaluTest::runChild;
using tovaluTest::tChildResult;

namespace {

const std::string kChild = PACKAGE_CHILD;
#if defined(_WIN32)
const std::string kModuleFile = "tovalu.dll";
#else
const std::string kModuleFile = "libtovalu.so";
#endif

using tovaluTest::contains;
using tovaluTest::readFile;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// A folder of its own for each test, removed with what it holds.
class tTemporaryFolder : public tovaluTest::tTempFolder {
 public:
  tTemporaryFolder() : tTempFolder("tovalu-package") {}
};

// A child run with the event log file in its own folder.
struct tLoggedRun {
  tChildResult result;
  std::vector<std::vector<std::string>> log;  // one entry per line, split at tabs

  // The log lines of one kind ("package", "module", "event") as "kind field1 ...".
  std::vector<std::string> linesOf(const std::string& kind, std::size_t fields) const {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& line : log) {
      if (line.empty() || line[0] != kind) continue;
      std::string text;
      for (std::size_t i = 0; i < line.size() && i <= fields; ++i) text += (i > 0 ? " " : "") + line[i];
      lines.push_back(text);
    }
    return lines;
  }
  // The package events and twin loads and unloads, in order, as "package N" or "module load STATUS".
  std::vector<std::string> phases() const {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& line : log) {
      if (line.size() >= 2 && line[0] == "package") lines.push_back("package " + line[1]);
      if (line.size() >= 4 && line[0] == "module") lines.push_back("module " + line[1] + " " + line[3]);
    }
    return lines;
  }
};

tLoggedRun runLogged(tTemporaryFolder& folder, const std::vector<std::string>& arguments,
                     std::vector<std::string> environment = {}) {
  const std::string logFile = folder.file("events.log");
  environment.push_back("MOXU_EVENT_LOG=file:" + logFile);
  tLoggedRun run;
  run.result = runChild(kChild, arguments, environment);
  for (const std::string& line : split(readFile(logFile), '\n')) run.log.push_back(split(line, '\t'));
  return run;
}

void expectCleanExit(const tChildResult& result) {
  ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(contains(result.output, "returning from main")) << result.output;
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error", "double free"})
    EXPECT_FALSE(contains(result.output, report)) << result.output;
}

TEST(ModuleLifecycle, AttachLogsLoadThenStartAndDetachStopsThenUnloads) {
  tTemporaryFolder folder;
  const tLoggedRun run = runLogged(folder, {"state"});
  ASSERT_TRUE(run.result.exited) << run.result.output;
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;

  // Seen from inside, once main runs: both phases done, the twin held, the callback passed along.
  EXPECT_TRUE(contains(run.result.output, "loaded=1 started=1 module=held\n")) << run.result.output;
  const std::string versionText = "[26.3.0f213 ";
  EXPECT_TRUE(contains(run.result.output, "package 0 " + kModuleFile + " " + versionText)) << run.result.output;
  EXPECT_TRUE(contains(run.result.output, "package 2 " + kModuleFile + " " + versionText)) << run.result.output;
  EXPECT_TRUE(contains(run.result.output, "] ssMain callback\n")) << run.result.output;
  EXPECT_FALSE(contains(run.result.output, "package 1 ")) << run.result.output;
  EXPECT_FALSE(contains(run.result.output, "event ")) << run.result.output;

  // The whole life: load (the twin loads in its callback), start, stop, unload (the twin goes in
  // its callback, before the event is logged), and no twin loaded after that.
  const std::vector<std::string> expected = {"package 0", "module load 0",   "package 2",
                                             "package 3", "module unload 0", "package 1"};
  EXPECT_EQ(run.phases(), expected);
  for (const std::string& line : run.linesOf("package", 5)) {
    EXPECT_TRUE(contains(line, " " + kModuleFile + " 26.3.0f213 ")) << line;
    EXPECT_TRUE(contains(line, " tovalu ")) << line;
    EXPECT_TRUE(contains(line, " ssMain")) << line;
  }
}

TEST(ModuleLifecycle, DetachUnloadsTheTwinAndKeepsNoReferenceToIt) {
  tTemporaryFolder folder;
  const tLoggedRun run = runLogged(folder, {"detach"});
  ASSERT_TRUE(run.result.exited) << run.result.output;
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_TRUE(contains(run.result.output, "loaded=0 started=0 module=none\n")) << run.result.output;
  // The twin went once; the detach at exit finds nothing left to do.
  const std::vector<std::string> expected = {"package 0", "module load 0",   "package 2",
                                             "package 3", "module unload 0", "package 1"};
  EXPECT_EQ(run.phases(), expected);
}

// The 28 broker names the start-up registers, in their order there.
TEST(ModuleLifecycle, RegisteredNamesAreFoundWhileTheLibraryIsLoaded) {
  const char* names[] = {
      "nTOVAL100::tJSONStatusDescription",
      "nTOVAL100::iVariantReportable",
      "nTOVAL100::iStatus2Description",
      "nTOVAL100::iReportableTranslatorForEmptyContainers",
      "nTOVAL100::iReportableTranslatorForI64",
      "nTOVAL100::iReportableTranslatorTimeAbsolute",
      "nTOVAL100::iStringIDToWideStringConverter",
      "nTOVAL100::tTitleReportable",
      "nTOVAL100::tWhiteSpaceReportable",
      "nTOVAL100::tReportItem",
      "nTOVAL100::tStatus2DescriptionImplementation",
      "nTOVAL100::tStatus2Description",
      "nTOVAL100::tIntrinsicTypeReportable<i32>",
      "nTOVAL100::tIntrinsicTypeReportable<u32>",
      "nTOVAL100::tIntrinsicTypeReportable<i64>",
      "nTOVAL100::tIntrinsicTypeReportable<u64>",
      "nTOVAL100::tIntrinsicTypeReportable<f64>",
      "nTOVAL100::tIntrinsicTypeReportable<_STL::wstring>",
      "nTOVAL100::tBoundedRangeReportable<i32>",
      "nTOVAL100::tBoundedRangeReportable<u32>",
      "nTOVAL100::tBoundedRangeReportable<i64>",
      "nTOVAL100::tBoundedRangeReportable<u64>",
      "nTOVAL100::tBoundedRangeReportable<f64>",
      "nTOVAL100::tPropertyIDReportable",
      "nTOVAL100::tEnumPropertyReportable",
      "nTOVAL100::tStringProxyReportable",
      "nTOVAL100::tGUIDReportable",
      "nTOVAL100::tSSTimeAbsoluteReportable",
  };
  static_assert(sizeof(names) / sizeof(names[0]) == 28, "every name the start-up registers");
  // This process uses the library, so the linker keeps it loaded.
  ASSERT_TRUE(nTOVAL100::tModulePackage::getInstance().isStarted());
  for (const char* name : names) {
    long status = 0;
    const nLUMO100::tClass found = nLUMO100::tClass::forName(name, status);
    EXPECT_EQ(status, 0) << name;
    ASSERT_NE(found.getImplementation(), nullptr) << name;
    EXPECT_EQ(found.getName(status), name);
  }
}

TEST(ModuleLifecycle, TwinThatCannotBeFoundFailsTheStart) {
  tTemporaryFolder folder;
  tTemporaryFolder emptyModuleFolder;
  const tLoggedRun run =
      runLogged(folder, {"without-twin"}, {"MOXU_MODULE_PATH=" + emptyModuleFolder.path(), "MOXU_DEBUG_OUTPUT=stderr"});
  ASSERT_TRUE(run.result.exited) << run.result.output;
#if defined(_WIN32)
  // The failed start fails the load of tovalu.dll itself: a program linked with it does not start.
  constexpr unsigned int kDllInitFailed = 0xC0000142u;
  EXPECT_EQ(static_cast<unsigned int>(run.result.exitCode), kDllInitFailed) << run.result.output;
  EXPECT_FALSE(contains(run.result.output, "loaded=")) << run.result.output;
  const std::string moduleFolder = "";  // a drive letter
#else
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_TRUE(contains(run.result.output, "loaded=0 started=0 module=none\n")) << run.result.output;
  const std::string moduleFolder = "/";
#endif
  // The load event only: neither the start nor the unload event ran, and the detach path (at the
  // failure and again at exit) found both flags clear.
  const std::vector<std::string> expected = {"package 0", "module load -50601"};
  EXPECT_EQ(run.phases(), expected);
  const std::vector<std::string> events = run.linesOf("event", 5);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind(
                "event ssUser .\\\\source\\\\package\\\\windows\\\\tmplW32:82 -  10  DllMain(DLL_PROCESS_ATTACH) of " +
                    moduleFolder,
                0),
            0u)
      << events[0];
  // The file the system loaded: on ELF systems the library's versioned name (libtovalu.so.26).
  EXPECT_TRUE(contains(events[0], kModuleFile)) << events[0];
  EXPECT_TRUE(contains(events[0], " failed with status -50601\\n")) << events[0];
#if !defined(_WIN32)
  EXPECT_TRUE(contains(run.result.output, "|10||DllMain(DLL_PROCESS_ATTACH) of /")) << run.result.output;

  // The failure is said on the debugger output: what could not be loaded, for which file, why.
  EXPECT_TRUE(
      contains(run.result.output, "tovalu: the kernel twin moxktp://localhost/tovalk could not be loaded for /"))
      << run.result.output;
  EXPECT_TRUE(contains(run.result.output,
                       "(status -50601: no module was found where the locator points); running without it, kernel "
                       "targets give no handle\n"))
      << run.result.output;
  // The library keeps working without its twin, and a kernel target gives no handle.
  EXPECT_TRUE(contains(run.result.output, "handle=none text=untouched needed=7\n")) << run.result.output;
#endif
}

TEST(ModuleLifecycle, AssertionConfigurationIsForwardedBeforeTheTrace) {
  const tChildResult result =
      runChild(kChild, {"forwarded-order"},
               {"MOXU_MODULE_PATH=" CONFIG_RECORDING_TWIN_FOLDER, "TVL_ASSERT_CONFIG=--category early --checks off",
                "TVL_TRACE_CONFIG=--timestamp on", "TVLK_TRACE_CONFIG", "TVLK_ASSERT_CONFIG"});
  ASSERT_TRUE(result.exited) << result.output;
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.rfind("acquire assert\nconfigure --category early --checks off\n"
                                "acquire trace\nconfigure --timestamp on\n",
                                0),
            0u)
      << result.output;
}

// Programs that return from main with state left behind end normally: the saved configurations are
// popped in the trace's and the assertion configuration's destructors (the twin is gone by then
// and is not reached), handles still acquired are dropped, a buffer destination and an open file
// destination are let go in order.
TEST(ModuleLifecycle, ExitWithStateLeftBehind) {
  for (const char* scenario : {"saved-trace", "saved-assert", "handles", "buffer", "file", "all"}) {
    SCOPED_TRACE(scenario);
    tTemporaryFolder folder;
    const std::string traceFile = folder.file("trace.log");
    const tLoggedRun run = runLogged(folder, {scenario, traceFile}, {"MOXU_DEBUG_OUTPUT=stderr"});
    expectCleanExit(run.result);
    const std::vector<std::string> phases = run.phases();
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(phases.end() - 3, phases.end()),
              (std::vector<std::string>{"package 3", "module unload 0", "package 1"}));

    const std::string output = run.result.output;
    const std::string afterMain = output.substr(output.find("returning from main"));
    const std::string scenarioName = scenario;
    if (scenarioName == "saved-trace" || scenarioName == "all") {
      // The outer saved configuration is applied last: back to the file it named.
      EXPECT_TRUE(contains(afterMain, "Switching trace destination to File = " + traceFile)) << output;
    }
    if (scenarioName == "file") {
      EXPECT_EQ(readFile(traceFile), "last line before exit\r\n");
    }
  }
}

}  // namespace
