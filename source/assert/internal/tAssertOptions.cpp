/*
 * Applies assertion option text to a configuration and reports what came of it. Text is first
 * split into tokens, the parser turns the tokens into records, and each record is applied and then
 * described to the findings collector before the next is read. The records depend on their order,
 * since a flag acts on the category that an earlier record, or the configuration itself, left
 * current.
 */
#include "tAssertOptions.h"

#include "../../support/internal/tFindingsCollector.h"
#include "../../support/tConfigurable.h"
#include "../tAssertConfiguration.h"

namespace nTOVAL100 {

namespace {

// Splits text as tConfigurable does for every configuration, then runs the records of its tokens
// on a configuration with the collector given.
class tTextRun final : public tConfigurable {
 public:
  tTextRun(tAssertConfiguration& configuration, tFindingsCollector& findings)
      : _configuration(configuration), _findings(findings) {}
  using tConfigurable::configure;
  // The split of the text ends here with its tokens.
  void configure(int argc, char** const argv) override {
    if (argv != nullptr) tAssertOptions::run(_configuration, argc, argv, _findings);
  }
  void configure() override {}
  // There is no configuration text to give: the answer is an empty string, whose size is 1 for the
  // terminating null.
  void inquire(char* buffer, unsigned int size, unsigned int* needed) override {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (needed != nullptr) *needed = 1;
  }
  void pushConfiguration() override {}
  void popConfiguration() override {}

 private:
  tAssertConfiguration& _configuration;
  tFindingsCollector& _findings;
};

}  // namespace

tAssertOptions::tApplied tAssertOptions::apply(tAssertConfiguration& configuration, const tAssertOption& option) {
  tApplied applied;
  switch (option.kind) {
    case tAssertOption::kCategory: {
      // The count taken before the selection tells a new category from a known one: 3 before and 4
      // after means created, 3 and 3 means it was there already or could not be entered.
      const unsigned int before = configuration.getCategoryCount();
      configuration._current = configuration._select(option.name);
      applied.category = configuration._current;
      applied.created = configuration.getCategoryCount() != before;
      // Without a category the cause is read from the earlier count: at kMostCategories the table
      // was full, below it say reports that memory ran out.
      applied.refused = applied.category == nullptr && before >= tAssertConfiguration::kMostCategories;
      break;
    }
    case tAssertOption::kNoCategory: configuration._current = nullptr; break;
    case tAssertOption::kDefaultCategory:
      // Made current by name alone, with no selection, so this case neither creates an entry nor
      // reports one as created.
      configuration._current = tAssertConfiguration::kDefault;
      applied.category = configuration._current;
      break;
    case tAssertOption::kSwitch:
      // When the current category has no entry, no switch changes and applied.category stays null,
      // which say reports as an ignored flag.
      if (const tAssertCategoryIndex::tCategory* const entry = configuration._index.find(configuration._current)) {
        configuration._index.setSwitch(*entry, option.bit, option.on);
        applied.category = entry->name;
      }
      break;
  }
  return applied;
}

void tAssertOptions::say(const tAssertOption& option, const tApplied& applied, tFindingsCollector& findings) {
  using tQuoted = tConfigFindings::tQuoted;
  const char* const categoryOption = tAssertOptionParser::kCategoryOption;
  if (option.kind == tAssertOption::kCategory) {
    if (applied.refused) {
      // The same text for every name refused, so that it is said once, however many follow.
      findings.finding("%s: a new category is not entered: the table holds its most, %u categories; flags are "
                       "ignored until the next %s",
                       option.option, tAssertConfiguration::kMostCategories, categoryOption);
    } else if (applied.category == nullptr) {
      findings.finding("%s %s: the category could not be entered (out of memory); flags are ignored until the next %s",
                       option.option, tQuoted(option.token).text(), categoryOption);
    } else if (findings.effectsWanted()) {
      findings.effect("%s %s: %s category %s", option.option, option.token,
                      applied.created ? "creates the" : "selects the", tQuoted(applied.category).text());
    }
    return;
  }
  // The other category records were said by the parser.
  if (option.kind != tAssertOption::kSwitch) return;
  // This follows a refused or undecodable name: flags must not fall through to the category that
  // was current before it.
  if (applied.category == nullptr) {
    findings.finding("%s is ignored: no category is current (the last category named could not be entered)",
                     option.option);
    // The token after it is read as one of its own, and no option takes it.
    if (option.value != tAssertOption::kOmitted) {
      findings.finding("%s is ignored: no option takes it", tQuoted(option.token).text());
    }
    return;
  }
  if (findings.effectsWanted()) {
    // Only "on" or "off" is repeated as the value; a stray token is left to the finding below.
    const char* const value = option.value == tAssertOption::kWritten ? option.token : "";
    // Adding 2 skips the leading dashes: "--checks off" is described as "--checks off: checks of
    // category", then the quoted name and "off".
    findings.effect("%s%s%s: %s of category %s %s", option.option, value[0] != '\0' ? " " : "", value,
                    option.option + 2, tQuoted(applied.category).text(), option.on ? "on" : "off");
  }
  if (option.value == tAssertOption::kStray) {
    findings.finding("%s %s: neither \"on\" nor \"off\"; %s of category %s is switched on and %s is ignored",
                     option.option, tQuoted(option.token).text(), option.option + 2, tQuoted(applied.category).text(),
                     tQuoted(option.token).text());
  }
}

// The record may point to a decoded name that the parser frees on its next call, so applying and
// describing must both be done within the same turn of the loop.
void tAssertOptions::run(tAssertConfiguration& configuration, int argc, char* const* argv,
                         tFindingsCollector& findings) {
  tAssertOptionParser parser(argc, argv, findings);
  tAssertOption option;
  while (parser.next(option)) say(option, apply(configuration, option), findings);
}

// The gathering object must exist before the split starts and outlive it, hence a named local and
// not a temporary.
void tAssertOptions::runText(tAssertConfiguration& configuration, const char* text, tFindingsCollector& findings) {
  // What the split finds is said through the thread's findings: gathered here, it reaches this
  // run's collector.
  const tFindingsCollector::tGather gather(findings);
  // Calls the inherited text overload, which comes back through the argc and argv override above.
  tTextRun(configuration, findings).configure(text);
}

}  // namespace nTOVAL100
