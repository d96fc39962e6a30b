// `tovalu status`: a whole stream is shown with its report and exit code 0; empty, foreign, cut and
// padded input is refused with a message and exit code 1; a missing input is exit code 2. Wide
// text comes out as UTF-8 whatever the locale.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tChildProcess.h"
#include "tSampleTranslator.h"
#include "tTempFolder.h"
#include "testDescription.h"
#include "tovalu.h"

namespace {

using namespace nTOVAL100;
using tovaluExample::tSampleTranslator;
using tovaluTest::runChild;
using tovaluTest::tChildResult;
using Bytes = std::vector<unsigned char>;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The framework builds a new fixture for each test, so each has its own folder object. Within one
// test a second file of the same name replaces the first.
class StatusCommand : public ::testing::Test {
 protected:
  // Writes bytes to a file of the test's folder and returns its path.
  std::string file(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.file(name);
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before a child opens the path. Binary mode keeps a byte 0x0A from becoming two bytes on
    // Windows.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // `tovalu status ARGUMENTS` in the C locale, where only ASCII is the locale's own.
  static tChildResult status(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"status"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runChild(TOVALU_COMMAND, all, {"LC_ALL=C", "LANG", "MOXU_DEBUG_OUTPUT=none"});
  }

  tovaluTest::tTempFolder folder{"tovalu_status_command"};
};

// A failure with a heading and a device name that needs more than ASCII: u-umlaut, euro sign, an
// emoji beyond the 16-bit range, an escape character, and a surrogate without its partner.
Bytes describedFailure(const std::wstring& device) {
  // Two statuses are at work: this one takes the errors of building the description, while failure
  // carries the code -12 and the description and is the one written to bytes.
  tStatus2 status;
  tStatus2Description description(status);
  description.addHeader(tSampleTranslator::kMeasurementFailed, status);
  description.addReportItem(tSampleTranslator::kDevice, tIntrinsicTypeReportable<std::wstring>(device, status), status);
  tStatus2 failure;
  failure.setCode(-12, "driver", "driver/open", 40);
  EXPECT_EQ(failure.setDescription(description), 1u);
  Bytes bytes;
  EXPECT_EQ(writeStatusToBytes(failure, bytes), 0);
  return bytes;
}

std::wstring deviceName() {
  std::wstring name = L"Ger\u00E4t \u20AC ";
  // Where wchar_t has four bytes the emoji is one unit. Otherwise it takes a surrogate pair:
  // 0x1F600 - 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits
  // 0x200 give 0xDE00.
  if constexpr (sizeof(wchar_t) == 4) {
    name += static_cast<wchar_t>(0x1F600);
  } else {
    name += static_cast<wchar_t>(0xD83D);
    name += static_cast<wchar_t>(0xDE00);
  }
  name += L'\x1B';
  // This high surrogate has to stay last: a low surrogate after it would make a valid pair where
  // wchar_t has two bytes, and the case of a missing partner would be lost.
  name += static_cast<wchar_t>(0xD800);
  return name;
}

TEST_F(StatusCommand, ShowsAWholeStreamInUTF8WithoutAddressesOfItsOwn) {
  const tChildResult shown = status({file("whole.bin", describedFailure(deviceName()))});
  ASSERT_TRUE(shown.exited) << shown.output;
  EXPECT_EQ(shown.exitCode, 0) << shown.output;
  EXPECT_TRUE(contains(shown.output,
                       "tStatus2 Contents:\n\tError Code = -12\n\tComponent Name = driver\n\tFile Name = driver/open\n"
                       "\tLine Number = 40\n\tStatus Description = nTOVAL100::tStatus2Description\n\tStack Trace ="))
      << shown.output;
  // The text made by toString has an "Address of Status Description" line; the command must print
  // the class name in its place, as an address in the child's memory would tell the reader
  // nothing.
  EXPECT_FALSE(contains(shown.output, "Address")) << shown.output;
  EXPECT_TRUE(contains(shown.output,
                       "Report:\nMeasurement failed: Device = \"Ger\xC3\xA4t \xE2\x82\xAC \xF0\x9F\x98\x80"
                       "\\u{1B}\\u{D800}\"\n"))
      << shown.output;
}

TEST_F(StatusCommand, ShowsStatusesWithoutAReport) {
  long code = 0;
  tStatus2 withJSON;
  withJSON.setCode(-3, "driver", "driver/json", 7);
  // The bytes C2 B5 are a valid UTF-8 sequence, while FF cannot occur in UTF-8 at all, so one text
  // tries both ways of printing.
  ASSERT_EQ(withJSON.setDescription(tJSONStatusDescription("{\"unit\":\"\xC2\xB5s\",\"raw\":\"\xFF\"}", code)), 1u);
  Bytes json;
  ASSERT_EQ(writeStatusToBytes(withJSON, json), 0);
  Bytes success;
  ASSERT_EQ(writeStatusToBytes(tStatus2(), success), 0);
  tStatus2 withForeign;
  withForeign.setCode(-4, "driver", "driver/note", 8);
  // The note class is registered by this test program, not by the command, which must still show
  // the rest of the status and exit with 0.
  ASSERT_EQ(withForeign.setDescription(statusTest::tNoteDescription("a note")), 1u);
  Bytes foreign;
  ASSERT_EQ(writeStatusToBytes(withForeign, foreign), 0);
  tStatus2 located;
  located.setCode(-5, "driver", "driver/plain", 9);
  Bytes plain;
  ASSERT_EQ(writeStatusToBytes(located, plain), 0);

  // Each row checks one piece of output, so the JSON stream is listed twice: once for the
  // description line and once for the JSON section.
  const struct {
    const char* name;
    Bytes bytes;
    std::string expected;
  } cases[] = {
      {"json.bin", json, "\tStatus Description = nTOVAL100::tJSONStatusDescription\n\tStack Trace =\n\t\t0x"},
      // Valid UTF-8 passes as it is; a byte that is not is escaped.
      {"json.bin", json, "JSON:\n{\"unit\":\"\xC2\xB5s\",\"raw\":\"\\x{FF}\"}\n"},
      {"success.bin", success, "tStatus2 Contents:\n\tError Code = 0\n"},
      {"foreign.bin", foreign, "\tStatus Description = one of a class this program does not know\n"},
      {"plain.bin", plain, "\tLine Number = 9\n\tStatus Description = none\n"},
  };
  for (const auto& c : cases) {
    const tChildResult shown = status({file(c.name, c.bytes)});
    EXPECT_TRUE(shown.exited && shown.exitCode == 0) << c.name << ": " << shown.output;
    EXPECT_TRUE(contains(shown.output, c.expected)) << c.name << ": " << shown.output;
  }
  // The comparison is exact because a search for a part would miss extra lines, such as a location
  // or an empty report after the code.
  EXPECT_EQ(status({file("success.bin", success)}).output, "tStatus2 Contents:\n\tError Code = 0\n");
}

TEST_F(StatusCommand, RefusesWhatIsNotOneWholeStatusStream) {
  const Bytes whole = describedFailure(L"DAQ-7");
  // This text is exactly 100 characters long, and the table below takes its first 100, so a
  // shorter text would put the end iterator past the string.
  const std::string source =
      "#include <cstdio>\n// A program, not a status stream.\nint main() { std::puts(\"hello\"); return 0; }\n//";
  // One byte too many is enough for a refusal: the command has to check that the input ends where
  // the status does.
  Bytes padded = whole;
  padded.push_back(0);
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"empty.bin", Bytes(), "the input is empty"},
      {"source.cpp", Bytes(source.begin(), source.begin() + 100), "does not begin with a status header"},
      {"cut.bin", Bytes(whole.begin(), whole.end() - 20), "cut short"},
      {"header.bin", Bytes(whole.begin(), whole.begin() + 6), "cut short"},
      {"padded.bin", padded, "1 bytes follow the status"},
  };
  for (const auto& c : cases) {
    const tChildResult refused = status({file(c.name, c.bytes)});
    EXPECT_TRUE(refused.exited && refused.exitCode == 1) << c.name << ": " << refused.output;
    EXPECT_TRUE(contains(refused.output, "is not a status stream: ")) << c.name << ": " << refused.output;
    EXPECT_TRUE(contains(refused.output, c.reason)) << c.name << ": " << refused.output;
    // A refusal must not show half a status. That matters most for cut.bin, which lacks only its
    // last 20 bytes and so still holds the error code near its start.
    EXPECT_FALSE(contains(refused.output, "Error Code")) << c.name << ": " << refused.output;
  }
}

TEST_F(StatusCommand, MissingInputIsAUsageError) {
  // The path lies in the test's folder but nothing was written there. Exit code 2 keeps input that
  // cannot be opened apart from input that was read and refused, which gives 1.
  const tChildResult missing = status({folder.file("absent.bin")});
  EXPECT_TRUE(missing.exited && missing.exitCode == 2) << missing.output;
  EXPECT_TRUE(contains(missing.output, "cannot open ")) << missing.output;
  // A path that begins with '/' is a file on every system, never a Windows-style option.
  const tChildResult rooted = status({"/no-such-folder-of-tovalu/absent.bin"});
  EXPECT_TRUE(rooted.exited && rooted.exitCode == 2) << rooted.output;
  EXPECT_TRUE(contains(rooted.output, "cannot open /no-such-folder-of-tovalu/absent.bin")) << rooted.output;

  // Without a file it explains itself instead of reading standard input.
  const tChildResult bare = status({});
  // With no file the status command ends with 2 as well, unlike the usage errors in
  // commandUsageTest.cpp, which end with 64. Standard input is read when "-" is given, as the next
  // test does.
  EXPECT_TRUE(bare.exited && bare.exitCode == 2) << bare.output;
  EXPECT_TRUE(contains(bare.output, "Usage: status [OPTIONS] [FILE]")) << bare.output;
  EXPECT_TRUE(contains(bare.output, "Exit codes: 0 ")) << bare.output;
}

#if !defined(_WIN32)
TEST_F(StatusCommand, ReadsStandardInput) {
  const std::string path = file("whole.bin", describedFailure(L"DAQ-7"));
  const std::string shell = tovaluTest::findOnPath("sh");
  // Stops the test here, since without a shell there is no program to start.
  ASSERT_FALSE(shell.empty());
  // The shell supplies the input redirection. Arguments after the script are counted from $0, so
  // $0 is the command and $1 the file; passing them this way, in quotes, keeps paths with spaces
  // whole.
  const tChildResult piped = runChild(shell, {"-c", std::string("\"$0\" status - < \"$1\""), TOVALU_COMMAND, path},
                                      {"MOXU_DEBUG_OUTPUT=none"});
  EXPECT_TRUE(piped.exited && piped.exitCode == 0) << piped.output;
  EXPECT_TRUE(contains(piped.output, "Device = \"DAQ-7\"")) << piped.output;
}
#endif

}  // namespace
