#include "checkCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "assert/internal/tAssertOptions.h"
#include "assert/tAssertConfiguration.h"
#include "support/internal/tFindingsCollector.h"
#include "support/internal/tConfigFindings.h"
#include "support/internal/tConfigurationGuard.h"
#include "support/internal/tFindingsCollector.h"
#include "support/internal/tTextWriter.h"
#include "support/internal/tOptionTokens.h"
#include "optionWords.h"
#include "terminalText.h"
#include "usageError.h"
#include "trace/tTrace.h"
#include "trace/tTraceFilter.h"
#include "trace/tTraceOptionParser.h"
#include "trace/tTraceOptions.h"

using namespace nTOVAL100;

namespace {

// Collects what reading the text reports, in the order the options were read.
class tCheckListener final : public iConfigListener {
 public:
  struct tLine {
    bool ignored;
    std::string text;
  };

  void finding(const char*, const char* text) override { lines.push_back({true, text}); }
  void effect(const char*, const char* text) override { lines.push_back({false, text}); }

  std::vector<tLine> lines;
};

// The text an inquire-style writer produces, as a string.
template <typename tWrite>
std::string written(tWrite write) {
  tTextWriter counter(nullptr, 0);
  write(counter);
  std::string text(counter.length() + 1, '\0');
  tTextWriter writer(&text[0], static_cast<unsigned int>(text.size()));
  write(writer);
  text.resize(counter.length());
  return text;
}

std::string inquired(tConfigurable& configuration) {
  unsigned int needed = 0;
  configuration.inquire(nullptr, 0, &needed);
  std::string text(needed, '\0');
  if (needed > 0) configuration.inquire(&text[0], needed, nullptr);
  if (!text.empty()) text.resize(needed - 1);
  // The assertion text begins with a blank.
  return text.size() > 0 && text[0] == ' ' ? text.substr(1) : text;
}

// Nothing a component configured starts the scratch configurations: no environment variable is
// read and no kernel twin is reached.
const tConfigurable::tHost kScratchHost = {nullptr, false};

}  // namespace

int checkConfigurationText(const std::string& kind, const std::string& text, std::ostream& out) {
  tCheckListener listener;
  std::string filter;
  std::string result;
  {
    if (kind == "trace") {
      // The start-up state, as a process whose TVL_TRACE_CONFIG holds the text starts from. The
      // records change the scratch trace only: no destination, lock, twin or calibration.
      const tConfigurationGuard guard;
      tTrace scratch(kScratchHost);
      tFindingsCollector findings(&listener, "tTrace::configure");
      const tOptionTokens tokens(text.c_str());
      tConfigurable::reportSplit(text.c_str(), tokens, findings);
      tTraceOptions options;
      tTraceOptionParser::parse(tokens.count(), tokens.vector(), scratch.getFilter(), findings, options);
      options.applyToObjectOnly(scratch);
      const tTraceFilter* const evaluated = scratch.getFilter();
      filter = evaluated != nullptr ? written([evaluated](tTextWriter& w) { evaluated->appendEvaluation(w); })
                                    : std::string("none: every line passes");
      result = inquired(scratch);
    } else {
      const tConfigFindings::tListen listen(listener);
      tAssertConfiguration scratch(kScratchHost);
      // The text's option records, applied to the scratch configuration; what each did is said
      // from its record.
      tFindingsCollector findings(&listener, nullptr);
      tAssertOptions::runText(scratch, text.c_str(), findings);
      result = inquired(scratch);
    }
  }

  unsigned int ignored = 0;
  out << kind << " option text: " << text << "\n";
  for (const tCheckListener::tLine& line : listener.lines) {
    out << (line.ignored ? "  ignored: " : "  does:    ") << line.text << "\n";
    if (line.ignored) ++ignored;
  }
  if (listener.lines.empty()) out << "  (no options)\n";
  if (kind == "trace") {
    out << "filter, evaluated left to right: " << filter << "\n";
    // A check opens nothing, so the destination it names is not current in its result.
    out << "resulting configuration (destinations are not switched by a check): " << result << "\n";
  } else {
    out << "resulting configuration:\n";
    // One category a line.
    std::string::size_type from = 0;
    while (from < result.size()) {
      std::string::size_type next = result.find(" --category", from + 1);
      if (next == std::string::npos) next = result.size();
      out << "  " << result.substr(from, next - from) << "\n";
      from = next + 1;
    }
  }
  if (ignored == 0) {
    out << "nothing ignored\n";
    return 0;
  }
  out << ignored << (ignored == 1 ? " finding" : " findings") << ": the text does not do all it says\n";
  return 1;
}

void addCheckCommand(CLI::App& app, int& exitCode) {
  CLI::App* check = app.add_subcommand(
      "check", "Parse configuration text with the library's own grammar and say what each option does, what is "
               "ignored and why; exits with 1 when anything is ignored");
  check->require_subcommand(0, 1);
  check->footer("Examples:\n  tovalu check trace '--filter \"verbosity>=50\" --timestamp on'\n"
                "  tovalu check assert --category net --checks off");
  check->callback([check, &exitCode]() {
    if (!check->get_subcommands().empty()) return;
    std::fprintf(stderr, "tovalu check: say which grammar the text is for: tovalu check trace TEXT (as in "
                         "TVL_TRACE_CONFIG) or tovalu check assert TEXT (as in TVL_ASSERT_CONFIG)\n");
    exitCode = kUsageError;
  });
  const struct {
    const char* kind;
    const char* description;
  } kinds[] = {
      {"trace", "TEXT as TVL_TRACE_CONFIG would give it (also shows the filter as it is evaluated)"},
      {"assert", "TEXT as TVL_ASSERT_CONFIG would give it"},
  };
  for (const auto& entry : kinds) {
    CLI::App* sub = check->add_subcommand(entry.kind, entry.description);
    // Everything after the kind is the text, options of the text included.
    sub->prefix_command();
    sub->footer("Usage: tovalu check " + std::string(entry.kind) +
                " 'TEXT'   (one argument is the whole option text; several arguments are one option or value each)");
    const std::string kind = entry.kind;
    sub->callback([sub, kind, &exitCode]() {
      std::string text;
      std::string problem;
      if (!joinOptionWords(sub->remaining(), text, problem)) {
        std::string line = "tovalu check: ";
        appendTerminalText(line, problem);
        std::fprintf(stderr, "%s\n", line.c_str());
        exitCode = kUsageError;
        return;
      }
      exitCode = checkConfigurationText(kind, text, std::cout);
    });
  }
}
