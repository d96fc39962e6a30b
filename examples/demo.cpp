// A tour of tovalu: every service once, with its output on the debugger output (standard error by
// default on Linux, the debugger print on Windows; MOXU_DEBUG_OUTPUT=stderr|syslog|none|file:PATH
// chooses another, "debugger" on Windows).
//
// The trace and the assertion configuration read TVL_TRACE_CONFIG and TVL_ASSERT_CONFIG when the
// library loads, so a run can be reconfigured without a rebuild, for example:
//   TVL_TRACE_CONFIG='--timestamp on --verbosity >=50' ./tovalu_demo
#define TVL_COMPONENT_NAME "demo"
#define TVL_COMPONENT_VERSION tSSVersion(1, 2, 0, tSSVersion::kFinal, 17)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assert/tovaluContracts.h"
#include "tSampleMessageTable.h"
#include "tSampleTranslator.h"
#include "tSampleValueReportable.h"
#include "tovalu.h"
#include "trace/tovaluTrace.h"

using nTOVAL100::tTrace;

namespace {

// Sets a variable of this process's environment.
void setEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

void heading(const char* title) { tTrace::getInstance().put("\n=== ").put(title).put(" ===").endl(); }

// A block that reports the status it leaves behind on its exit line.
void readFrame(unsigned int channel, long* status) {
  TVL_TRACE_BLOCK_STATUS(100, "readFrame", status);
  TVL_TRACE(100).put("reading channel ").put(channel).endl();
  if (channel > 1) *status = -50352;
}

void prefixedLines() {
  heading("prefixed lines");
  tTrace& trace = tTrace::getInstance();
  TVL_TRACE(100).put("the default prefix: component, line number and file name").endl();
  TVL_TRACE(99).put("verbosity 99 is below the default filter: this line is not written").endl();

  trace.pushConfiguration();
  trace.configure("--compver on --threadid on --timestamp on --verbosity on --prefixwidth 90");
  trace.putPrefixPrototype().endl();
  TVL_TRACE(105).put("every field but the time delta").endl();
  trace.popConfiguration();

  {
    TVL_TRACE_BLOCK(100, "outer");
    long status = 0;
    readFrame(1, &status);
    readFrame(2, &status);
    TVL_TRACE(100).put("nested lines are indented by two blanks per block").endl();
  }
}

void values() {
  heading("values");
  TVL_TRACE(100).put(255u, 16).put(" ").put(255u, 10).put(" ").put(5u, 2).put(" ").put(-31, 16).endl();
  TVL_TRACE(100)
      .put(1.0)
      .put(" ")
      .put(true)
      .put(" ")
      .put(static_cast<const void*>(nullptr))
      .put(" ")
      .put(tSSVersion(0x1A30C0D5u))
      .endl();
  TVL_TRACE(100).putf("putf: %5d|%-5d|%05d|%+d|%#x|%.3s|%8.3f", 42, 42, 42, 42, 255, "abcdef", 3.14159).endl();
  const char bytes[] = "tovalu hex dump!\x01\x02";
  TVL_TRACE(100).put("a hex dump of 18 bytes:").endl();
  tTrace::getInstance().put(static_cast<const void*>(bytes), sizeof bytes - 1, 1);
}

void statusValues() {
  heading("status values");
  nTOVAL100::tStatus2 status;
  status.setCode(-50352, "demo", __FILE__, __LINE__);
  nTOVAL100::tStatus2 copy = status;             // copies share where the code was set
  copy.setCode(-1, "demo", __FILE__, __LINE__);  // an error is never replaced
  TVL_TRACE(100).put("status: ").put(copy).endl();
}

// The report of a status's structured description, through the sample translator.
std::wstring reportOf(const nTOVAL100::tStatus2& status) {
  std::wstring report;
  nTOVAL100::tStatus2 renderStatus;
  if (const auto* description = nTOVAL100::getDescriptionAs<nTOVAL100::tStatus2Description>(status)) {
    description->generateReport(tovaluExample::tSampleTranslator(), report, renderStatus);
  }
  return report;
}

// The tovalu command as it is built beside this program (target tovalu_command, when CLI11 is found),
// and whether it is there.
std::string commandBeside(const char* programPath, bool& built) {
  std::filesystem::path command = std::filesystem::path(programPath).parent_path() / "tovalu";
#ifdef _WIN32
  command += ".exe";
#endif
  std::error_code error;
  built = std::filesystem::exists(command, error);
  return command.string();
}

void statusDescriptions(const char* statusFile, const char* programPath) {
  heading("status descriptions");
  using tUsage = tovaluExample::tSampleTranslator;
  // What went wrong, as report items: a heading, values and line breaks. The values are the
  // library's own reportables, so that any program can read them back: a reader skips an item
  // whose class is not registered in it, such as a reportable of this program's own.
  nTOVAL100::tStatus2 status;
  nTOVAL100::tStatus2Description description(status);
  description.addHeader(tUsage::kMeasurementFailed, status);
  description.addReportItem(tUsage::kMeasuredValue, nTOVAL100::tIntrinsicTypeReportable<nLUMO100::f64>(5.25, status),
                            status);
  description.addNewline(status);
  description.addReportItem(tUsage::kAllowedRange, nTOVAL100::tBoundedRangeReportable<nLUMO100::f64>(4.5, 5.0, status),
                            status);

  nTOVAL100::tStatus2 failure;
  failure.setCode(-20, "demo", __FILE__, __LINE__);
  failure.setDescription(description);  // the status keeps a clone
  const std::wstring report = reportOf(failure);
  TVL_TRACE(100).put("report: ").put(report).endl();

  // Into bytes and back: the copy renders the same.
  std::vector<unsigned char> bytes;
  nTOVAL100::writeStatusToBytes(failure, bytes);
  nTOVAL100::tStatus2 copy;
  nTOVAL100::readStatusFromBytes(bytes.data(), bytes.size(), copy);
  TVL_TRACE(100)
      .put("streamed ")
      .put(static_cast<unsigned int>(bytes.size()))
      .put(" bytes, copy ")
      .put(reportOf(copy) == report ? "renders the same" : "differs")
      .endl();

  // For another process: `tovalu status FILE` reads the file and prints the status and its report.
  if (std::FILE* file = std::fopen(statusFile, "wb")) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) == 0 && written) {
      bool built = false;
      const std::string command = commandBeside(programPath, built);
      const char* const howToBuild = built ? ""
                                           : " once the command is built (cmake --build --preset default -j 4 "
                                             "--target tovalu_command; it needs CLI11, Debian package libcli11-dev)";
      TVL_TRACE(100)
          .put("wrote ")
          .put(statusFile)
          .put("; show it with: ")
          .put(command)
          .put(" status ")
          .put(statusFile)
          .put(howToBuild)
          .endl();
    }
  }
}

// One of each of the library's value reportables, and one of the program's own, in one description,
// rendered in English.
void valueReportables() {
  heading("value reportables");
  using namespace nTOVAL100;
  using tUsage = tovaluExample::tSampleTranslator;
  tStatus2 status;
  tStatus2Description description(status);
  description.addHeader(tUsage::kMeasurementFailed, status);
  // Each value on a line of its own.
  const auto add = [&](long usageType, const iVariantReportable& value) {
    description.addNewline(status);
    description.addReportItem(usageType, value, status);
  };
  add(tUsage::kChannel, tIntrinsicTypeReportable<nLUMO100::i32>(3, status));
  add(tUsage::kSampleCount, tIntrinsicTypeReportable<nLUMO100::u32>(std::vector<nLUMO100::u32>{4096, 8192}, status));
  add(tUsage::kFileOffset, tIntrinsicTypeReportable<nLUMO100::i64>(5000000000LL, status));
  add(tUsage::kTimestampTicks, tIntrinsicTypeReportable<nLUMO100::u64>(18446744073709551615ull, status));
  add(tUsage::kMeasuredValue, tIntrinsicTypeReportable<nLUMO100::f64>(std::vector<nLUMO100::f64>{5.25, 5.5}, status));
  add(tUsage::kDevice, tIntrinsicTypeReportable<std::wstring>(std::wstring(L"DAQ-7"), status));
  add(tUsage::kSamples, tIntrinsicTypeReportable<nLUMO100::f64>());  // no values
  add(tUsage::kAllowedRange, tBoundedRangeReportable<nLUMO100::f64>(-5.0, 5.0, status));
  add(tUsage::kProperties, tPropertyIDReportable(std::vector<long>{tUsage::kSampleRate, tUsage::kCoupling}, status));
  add(tUsage::kSetting, tEnumPropertyReportable(tUsage::kCoupling, tUsage::kCouplingDC, status));
  // Message texts come from the program's own string table, a converter class registered by name.
  using tMessages = tovaluExample::tSampleMessageTable;
  add(tUsage::kMessage, tStringProxyReportable(std::vector<long>{tMessages::kOverrange, tMessages::kCalibrationDue},
                                               tMessages::kName, status));
  add(tUsage::kInterface, tGUIDReportable(nLUMO100::tGUID(0x6B29FC40, 0xCA471067, 0xB31D00DD, 0x010662DA), status));
  tSSTimeAbsolute startedAt;
  startedAt.seconds = 1766534400;
  startedAt.fraction = 0x8000000000000000ull;  // half a second
  add(tUsage::kStartedAt, tSSTimeAbsoluteReportable(startedAt, status));
  // A reportable of the program's own renders like the library's.
  add(tUsage::kMeasuredValue, tovaluExample::tSampleValueReportable(4.75));

  std::wstring report;
  description.generateReport(tovaluExample::tSampleTranslator(), report, status);
  TVL_TRACE(100).put("report (status ").put(static_cast<int>(status.getCode())).put("):").endl();
  std::size_t begin = 0;
  for (std::size_t end; begin < report.size(); begin = end + 1) {
    end = report.find(L'\n', begin);
    if (end == std::wstring::npos) end = report.size();
    const std::size_t first = report.find_first_not_of(L' ', begin);
    if (first < end) TVL_TRACE(100).put("  ").put(report.substr(first, end - first)).endl();
  }
}

void assertions() {
  heading("assertions");
  // "warning" only reports; "default" would also stop in an attached debugger.
  TVL_CHECK("warning", 1 + 1 == 3, "arithmetic is off (category warning: a line, nothing else)");

  // A category configured through the environment variable the library reads at start-up.
  if (std::getenv("TVL_ASSERT_CONFIG") == nullptr) {
    setEnvironment("TVL_ASSERT_CONFIG", "--category io --break off --checks on");
    nTOVAL100::tAssertConfiguration::getInstance().configure();
  }
  TVL_CHECK("io", false, "the device did not answer (category io, configured by TVL_ASSERT_CONFIG)");
  TVL_REQUIRE("unconfigured", false, "a category nobody named evaluates nothing: this is not reported");
}

void destinations() {
  heading("destinations");
  tTrace& trace = tTrace::getInstance();

  // A buffer the caller owns.
  char buffer[512];
  long index = 0;
  {
    nTOVAL100::tCTFTraceDestination memory(buffer, index, sizeof buffer, nullptr);
    nTOVAL100::iTraceDestination* const previous = trace.setDestination(memory);
    TVL_TRACE(100).put("this line goes into the caller's buffer").endl();
    trace.setDestination(*previous);
  }
  TVL_TRACE(100).put("the buffer holds ").put(index).put(" characters:").endl();
  trace.put(buffer);

  // A file, emptied when it is opened.
  std::error_code error;
  const std::string path = (std::filesystem::temp_directory_path(error) / "tovalu_demo_trace.log").generic_string();
  trace.configure(("--destination file \"" + path + "\" overwrite").c_str());
  TVL_TRACE(100).put("this line goes into the file").endl();
  trace.configure("--destination mox");
  TVL_TRACE(100).put("back on the debugger output; the file ").put(path.c_str()).put(" holds:").endl();
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char text[512];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    text[n] = '\0';
    std::fclose(file);
    trace.put(text);
  }
  std::remove(path.c_str());
}

void configurationApi() {
  heading("configuration API");
  char text[1024];
  unsigned int needed = 0;

  const unsigned long user = nTOVAL100::acquireInstance("user/trace");
  nTOVAL100::inquire(user, text, sizeof text, &needed);
  nTOVAL100::releaseInstance(user);
  TVL_TRACE(100).put("user/trace (").put(needed - 1).put(" characters):").endl();
  tTrace::getInstance().put(text).endl();

  // The kernel twin's trace, reached through the command tunnel.
  const unsigned long kernel = nTOVAL100::acquireInstance("kernel/trace");
  nTOVAL100::configure(kernel, "--timestamp on");
  needed = 0;
  nTOVAL100::inquire(kernel, text, sizeof text, &needed);
  nTOVAL100::releaseInstance(kernel);
  if (needed > 0) {
    TVL_TRACE(100).put("kernel/trace after \"--timestamp on\":").endl();
    tTrace::getInstance().put(text).endl();
  } else {
    TVL_TRACE(100).put("no kernel twin was found").endl();
  }

  // Time deltas less the cost of tracing, measured by the twin.
  tTrace& trace = tTrace::getInstance();
  trace.pushConfiguration();
  trace.configure("--calibrate --timedelta on --prefixwidth 60");
  needed = 0;
  trace.inquire(text, sizeof text, &needed);
  const char* calibration = std::strstr(text, "--calibrate");
  TVL_TRACE(100)
      .put("calibrated overheads (entry, exit, plain): ")
      .put(calibration != nullptr ? calibration : "")
      .endl();
  TVL_TRACE(100).put("the time delta counts from the previous line's end").endl();
  TVL_TRACE(100).put("back-to-back lines show small deltas").endl();
  trace.popConfiguration();
}

// A component checks that the installed library covers the versions it was built for.
void versions() {
  heading("versions");
  long status = 0;
  char oldest[tSSVersion::kTextSize];
  char current[tSSVersion::kTextSize];
  TVL_TRACE(100)
      .put("installed: ")
      .put(nTOVAL100::getOldestCompatibleVersion(status).toString(oldest))
      .put(" - ")
      .put(nTOVAL100::getCurrentVersion(status).toString(current))
      .endl();
  nTOVAL100::compareVersion(tSSVersion(27, 0, 0, tSSVersion::kFinal, 0), tSSVersion(20, 0, 0, tSSVersion::kFinal, 0),
                            status, "demo");
  TVL_TRACE(100).put("a component for 20.0.0f0 - 27.0.0f0: status ").put(status).endl();
  // A component that needs a newer library: the check fails and says why on the debugger output.
  nTOVAL100::compareVersion(tSSVersion(31, 0, 0, tSSVersion::kFinal, 0), tSSVersion(30, 0, 0, tSSVersion::kFinal, 0),
                            status, "demo");
  TVL_TRACE(100).put("a component for 30.0.0f0 - 31.0.0f0: status ").put(status).endl();
}

}  // namespace

// The optional argument names the file the status with a description is written to.
int main(int argc, char** argv) {
  tTrace& trace = tTrace::getInstance();
  trace.put("tovalu demo: lines written through the process-wide trace").endl();
  trace.put("text without a prefix joins the current line, ").put("and endl ends it").endl();

  prefixedLines();
  values();
  statusValues();
  statusDescriptions(argc > 1 ? argv[1] : "tovalu_demo_status.bin", argv[0]);
  valueReportables();
  assertions();
  destinations();
  configurationApi();
  versions();
  trace.put("tovalu demo: done").endl();
  return 0;
}
