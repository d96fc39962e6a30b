#include "statusCommand.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#endif

#include <tovalu/tovalu.h>
#include <tovalu/translator/tSampleTranslator.h>

#include "terminalText.h"

namespace {

using nTOVAL100::tStatus2;

// A status stream is small (a few hundred bytes plus its description); more than this is not one.
constexpr std::size_t kMaxInput = 16u << 20;
// The fixed part of a status: the byte count word, the code and the presence word.
constexpr std::size_t kStatusHeader = 12;

struct tInput {
  std::vector<unsigned char> bytes;
  std::string problem;  // why it could not be read; empty when it was
};

tInput readInput(const std::string& name) {
  tInput input;
  const bool fromStandardInput = name == "-";
#if defined(_WIN32)
  // The stream is bytes: a text-mode standard input would change CR LF and stop at Ctrl-Z.
  if (fromStandardInput) _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::FILE* file = fromStandardInput ? stdin : std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    input.problem = "cannot open " + name + ": " + std::strerror(errno);
    return input;
  }
  unsigned char chunk[4096];
  std::size_t got = 0;
  while (input.problem.empty() && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (input.bytes.size() + got > kMaxInput) {
      input.problem = name + " is larger than " + std::to_string(kMaxInput) + " bytes: not a status stream";
    } else {
      input.bytes.insert(input.bytes.end(), chunk, chunk + got);
    }
  }
  if (input.problem.empty() && std::ferror(file) != 0)
    input.problem = "cannot read " + name + ": " + std::strerror(errno);
  if (!fromStandardInput) std::fclose(file);
  return input;
}

std::uint32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Why bytes are not one whole status stream, or an empty text when they are; status then holds it.
std::string readStatus(const std::vector<unsigned char>& bytes, tStatus2& status) {
  if (bytes.empty()) return "the input is empty";
  // A writer's header: a fixed part of at least its 8 bytes that the input holds, and a presence
  // word of 0 or 1. The reader would accept more; what it accepts of foreign bytes means nothing.
  if (bytes.size() >= kStatusHeader) {
    const std::uint32_t fixedPart = wordAt(bytes, 0);
    if (fixedPart < 8 || fixedPart > bytes.size() - 4 || wordAt(bytes, 8) > 1) {
      return "the input does not begin with a status header";
    }
  }
  std::size_t used = 0;
  const long code = nTOVAL100::readStatusFromBytes(bytes.data(), bytes.size(), status, &used);
  if (code == nTOVAL100::kStatusStreamLimit) {
    return "the input ends inside the status (cut short after " + std::to_string(bytes.size()) + " bytes)";
  }
  if (code != 0) return "the status could not be read (" + std::to_string(code) + ")";
  if (used != bytes.size()) {
    return std::to_string(bytes.size() - used) + " bytes follow the status of " + std::to_string(used) + " bytes";
  }
  return std::string();
}

void appendHex(std::string& out, std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  out += text;
}

// Whether the stream of a status with a record says that a description follows it; the record's
// fixed part begins behind the status's and holds the flag behind the names, line, stack and code.
bool streamCarriesDescription(const std::vector<unsigned char>& bytes) {
  const std::size_t record = 4 + std::size_t{wordAt(bytes, 0)};
  const std::size_t flag = record + 4 + 24 + 101 + 4 + 10 * 4 + 4;
  return bytes.size() >= flag + 4 && wordAt(bytes, flag) != 0;
}

// The registered class name of a description, or an empty text.
std::string classNameOf(const nTOVAL100::iStatus2Description& description) {
  long code = 0;
  const nLUMO100::tObject* object = description.___ORBGetTObject();
  const std::string name = object->getClass(code).getName(code);
  return code < 0 ? std::string() : name;
}

// The status as tStatus2::toString lays it out, except that the description is named by its class
// (its address in this process would mean nothing), then what the description holds.
std::string describe(const tStatus2& status, const std::vector<unsigned char>& bytes) {
  std::string out = "tStatus2 Contents:\n\tError Code = " + std::to_string(status.getCode()) + "\n";
  const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
  if (implementation == nullptr) return out;
  out += "\tComponent Name = ";
  appendTerminalText(out, std::string(implementation->getComponentName()));
  out += "\n\tFile Name = ";
  appendTerminalText(out, std::string(implementation->getFileName()));
  out += "\n\tLine Number = " + std::to_string(implementation->getLineNumber());
  out += "\n\tStatus Description = ";
  const nTOVAL100::iStatus2Description* description = implementation->getDescription();
  if (description == nullptr) {
    out += streamCarriesDescription(bytes) ? "one of a class this program does not know" : "none";
  } else {
    appendTerminalText(out, classNameOf(*description));
  }
  out += "\n\tStack Trace =";
  const auto* stack = implementation->getStackTrace();
  for (int entry = 0; entry < 10; ++entry) {
    out += "\n\t\t";
    appendHex(out, stack[entry]);
  }
  out += "\n";

  if (const auto* items = nTOVAL100::getDescriptionAs<nTOVAL100::tStatus2Description>(status)) {
    const tovaluExample::tSampleTranslator translator;
    std::wstring report;
    tStatus2 renderStatus;
    items->generateReport(translator, report, renderStatus);
    out += "Report:\n";
    appendTerminalText(out, report);
    out += "\n";
    if (renderStatus.getCode() != 0) out += "(the report ended with " + std::to_string(renderStatus.getCode()) + ")\n";
    // An item read without its value held a reportable whose class this program does not have.
    tStatus2 itemStatus;
    unsigned long withoutValue = 0;
    const unsigned long count = items->getNumberOfReportItems(itemStatus);
    for (unsigned long index = 0; index < count; ++index) {
      if (items->getReportablePtrAtIndex(index, itemStatus) == nullptr) ++withoutValue;
    }
    if (withoutValue != 0) {
      out += "(" + std::to_string(withoutValue) + " of " + std::to_string(count) +
             " report items came without their value: a reportable of a class this program does not know)\n";
    }
  } else if (const auto* json = nTOVAL100::getDescriptionAs<nTOVAL100::tJSONStatusDescription>(status)) {
    out += "JSON:\n";
    appendTerminalText(out, std::string(json->getJSON()));
    out += "\n";
  }
  return out;
}

int showStatus(const std::string& name) {
  const tInput input = readInput(name);
  if (!input.problem.empty()) {
    std::fprintf(stderr, "tovalu status: %s\n", input.problem.c_str());
    return kStatusInputError;
  }
  tStatus2 status;
  const std::string refused = readStatus(input.bytes, status);
  if (!refused.empty()) {
    std::fprintf(stderr, "tovalu status: %s is not a status stream: %s\n",
                 name == "-" ? "standard input" : name.c_str(), refused.c_str());
    return kNotAStatusStream;
  }
  const std::string text = describe(status, input.bytes);
#if defined(_WIN32)
  // The text is UTF-8; a console shows it as such only when told (a pipe takes the bytes as they are).
  SetConsoleOutputCP(CP_UTF8);
#endif
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? kStatusShown : kStatusInputError;
}

}  // namespace

void addStatusCommand(CLI::App& app, int& exitCode) {
  CLI::App* command =
      app.add_subcommand("status", "Show a status that a program streamed (tStatus2::writeExternal) and its report");
  command->footer("Exit codes: 0 the input was one whole status stream and is shown; 1 it was not one (empty, "
                  "foreign, cut short or followed by other bytes); 2 no input was named or it could not be read.");
  // A path may begin with '/' on Windows too: it is a file, not a Windows-style option.
  command->allow_windows_style_options(false);
  auto input = std::make_shared<std::string>();
  command->add_option("FILE", *input, "The file holding the stream, or - for standard input");
  command->callback([command, input, &exitCode] {
    if (input->empty()) {
      // Standard input only when asked for with "-": a bare `tovalu status` does not wait on it.
      std::fputs(command->help().c_str(), stderr);
      exitCode = kStatusInputError;
      return;
    }
    exitCode = showStatus(*input);
  });
}
