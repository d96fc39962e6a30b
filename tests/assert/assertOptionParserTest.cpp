// The option grammar on its own: the records it reads out of tokens, and the findings that are
// its own (those that depend on the configuration are said by the apply step).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assert/internal/tAssertOptionParser.h"
#include "support/internal/tFindingsCollector.h"

using nTOVAL100::tAssertOption;
using nTOVAL100::tAssertOptionParser;

namespace {

std::string shown(const tAssertOption& option) {
  const std::string token = option.token != nullptr ? option.token : "-";
  switch (option.kind) {
    case tAssertOption::kCategory: return std::string(option.option) + " " + option.name;
    case tAssertOption::kNoCategory: return std::string(option.option) + " " + token + " (none)";
    case tAssertOption::kDefaultCategory: return std::string(option.option) + " " + token + " (default)";
    case tAssertOption::kSwitch: break;
  }
  const char* const value[] = {"omitted", "written", "stray"};
  return std::string(option.option) + (option.on ? " on " : " off ") + value[option.value] + " " + token;
}

TEST(AssertOptionParser, RecordsAndTheGrammarsOwnFindings) {
  const struct {
    std::vector<const char*> tokens;  // nullptr: a hole in the vector
    std::vector<std::string> records;
    unsigned long findings;
  } cases[] = {
      {{"--category", "mine", "--break", "off", "--checks", "on"},
       {"--category mine", "--break off written off", "--checks on written on"},
       0},
      // A flag followed by an option, or by nothing, is on; the option is read as one of its own.
      {{"--checks", "--exceptions", "off", "--terminate"},
       {"--checks on omitted -", "--exceptions off written off", "--terminate on omitted -"},
       0},
      // A value that is neither "on" nor "off" is the apply step's to say: only it knows the category.
      {{"--terminate", "maybe"}, {"--terminate on stray maybe"}, 0},
      {{"--category", "--break", "on"}, {"--category --break (default)"}, 2},
      {{"--categoryhex", "6D696E65", "--categoryhex", "6G", "--categoryhex", "6D00"},
       {"--categoryhex mine", "--categoryhex 6G (none)", "--categoryhex 6D00 (none)"},
       2},
      // Holes name nothing, also between an option and what it takes.
      {{nullptr, "--category", nullptr, "net", "--break", nullptr, "off", nullptr},
       {"--category net", "--break off written off"},
       0},
      {{"--brake", "off", "--category"}, {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records.empty() ? std::string("none") : c.records.front());
    std::vector<char*> argv;
    for (const char* token : c.tokens) argv.push_back(const_cast<char*>(token));
    // Silenced: only counted.
    nTOVAL100::tFindingsCollector findings(nullptr, "test", true);
    std::vector<std::string> records;
    {
      tAssertOptionParser parser(static_cast<int>(argv.size()), argv.data(), findings);
      tAssertOption option;
      while (parser.next(option)) records.push_back(shown(option));
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(findings.count(), c.findings);
  }
}

}  // namespace
