// The category table: option grammar, switches, configuration text, saved configurations, and
// behaviour under bad input and failed allocations. Every test uses a private instance.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assert/tAssertConfiguration.h"
#include "moxuTesting.h"

using nTOVAL100::tAssertConfiguration;

namespace {

// Reads nothing from the environment and forwards nothing.
const tAssertConfiguration::tHost kPrivateHost = {nullptr, true};

// The eight switches as "terminate break pre post class loop checks exceptions", '1' for on;
// "absent" for a category that is not in the table.
std::string flags(const tAssertConfiguration& configuration, const char* category) {
  // The element is only read after findCategory reports success, so a missing category can never
  // be mistaken for one with default switches.
  tAssertConfiguration::tConfigElem e;
  if (!configuration.findCategory(category, e)) return "absent";
  std::string text;
  // The order of this list fixes the digit positions that the expected strings rely on: index 0 is
  // terminate, index 6 checks, index 7 exceptions. So "01111101" reads as terminate off, checks
  // off and the rest on. Reordering it invalidates the expected strings in these tests.
  for (bool on : {e.terminateOnViolation, e.breakOnViolation, e.preconditions, e.postconditions, e.classInvariants,
                  e.loopInvariants, e.checks, e.exceptions}) {
    text += on ? '1' : '0';
  }
  return text;
}

// Asks for the size first, with no buffer, and then fetches the text into a string of exactly that
// size. The reported size counts the terminating null character, which is verified and then
// dropped so that results compare directly with plain strings.
std::string inquireText(tAssertConfiguration& configuration) {
  unsigned int size = 0;
  configuration.inquire(nullptr, 0, &size);
  std::string text(size, '\0');
  configuration.inquire(&text[0], size, nullptr);
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  return text;
}

// Applies tokens as they stand (no tokenizer, so no allocation besides the table's own).
void apply(tAssertConfiguration& configuration, std::vector<std::string> tokens) {
  // The pointers lead straight into the strings of the by-value parameter, so they are writable
  // and stay valid until configure returns. The vector must not change once the addresses are
  // taken.
  std::vector<char*> argv;
  for (std::string& token : tokens) argv.push_back(&token[0]);
  configuration.configure(static_cast<int>(argv.size()), argv.data());
}

// Turns the null that stands for "no current category" into "(none)", because building a
// std::string from a null pointer is undefined.
std::string current(const tAssertConfiguration& configuration) {
  const char* name = configuration.getCurrentCategory();
  return name != nullptr ? name : "(none)";
}

// The names in a configuration text, in the order listed.
std::vector<std::string> listedNames(const std::string& text) {
  std::vector<std::string> names;
  const std::string marker = " --category ";
  // A name ends at the next blank, so this works only for names written plainly without blanks. An
  // entry written with "--categoryhex" is not found, since the marker demands a blank right after
  // "--category".
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    names.push_back(text.substr(start, text.find(' ', start) - start));
  }
  return names;
}

// Row positions matter as well as contents: SwitchAccessors takes row 0 as "default" and row 1 as
// "warning".
const char* const kInitialFlags[][2] = {
    {"default", "01111111"}, {"warning", "00111111"}, {"statusWarning", "01111110"}, {"statusFatal", "01111110"}};

// Entries are sorted by name, not in the order of kInitialFlags, and each spells out all eight
// switches. That completeness is what lets such a text restore a table whatever state its switches
// were in before.
const char kInitialText[] =
    " --category default --terminate off --break on --preconditions on --postconditions on"
    " --classinvariants on --loopinvariants on --checks on --exceptions on"
    " --category statusFatal --terminate off --break on --preconditions on --postconditions on"
    " --classinvariants on --loopinvariants on --checks on --exceptions off"
    " --category statusWarning --terminate off --break on --preconditions on --postconditions on"
    " --classinvariants on --loopinvariants on --checks on --exceptions off"
    " --category warning --terminate off --break off --preconditions on --postconditions on"
    " --classinvariants on --loopinvariants on --checks on --exceptions on";

TEST(AssertConfiguration, InitialTable) {
  tAssertConfiguration configuration(kPrivateHost);
  EXPECT_EQ(configuration.getCategoryCount(), 4u);
  EXPECT_EQ(current(configuration), "default");
  for (const auto& row : kInitialFlags) EXPECT_EQ(flags(configuration, row[0]), row[1]) << row[0];
  EXPECT_EQ(inquireText(configuration), kInitialText);
  // A default-constructed element has the switches a newly created category starts with; the
  // grammar cases show the same through "mine", which reads "01111111" until an option changes it.
  const tAssertConfiguration::tConfigElem defaults;
  EXPECT_FALSE(defaults.terminateOnViolation);
  EXPECT_TRUE(defaults.breakOnViolation && defaults.exceptions);
}

// One configuration text with the state expected after applying it to a fresh table. A category
// the text creates must appear in the list of changes for its switches to be checked; the category
// count catches one that was created but not listed.
struct tGrammarCase {
  const char* text;
  // Categories whose switches differ from the initial table (or that were created), with their
  // switches; every other built-in category must be unchanged.
  std::vector<std::pair<std::string, std::string>> changed;
  // Holds "(none)" when the text leaves no category current, as a malformed hexadecimal name does.
  const char* currentAfter;
  // Includes the four built-in categories, so 5 means that exactly one was created.
  unsigned int categoriesAfter;
};

TEST(AssertConfiguration, GrammarTable) {
  // A switch looks at the next token only: "off" turns it off, anything else turns it on, and a
  // following option is still processed, so "--terminate --break off" gives "10111111".
  // "--category" differs, because it uses up the option after it: in "--category --break off" it
  // selects "default", "--break" is consumed and the stray "off" does nothing. A "--category" at
  // the very end keeps the current category. A hexadecimal name with an odd digit count, a
  // non-digit or a zero byte leaves no category current, so the switches after it have no effect.
  const tGrammarCase cases[] = {
      {"--category mine --break off", {{"mine", "00111111"}}, "mine", 5},
      {"--category warning --break", {{"warning", "01111111"}}, "warning", 4},
      {"--category warning --break yes", {{"warning", "01111111"}}, "warning", 4},
      {"--category --break off", {}, "default", 4},
      {"--category --category mine", {}, "default", 4},
      {"--terminate --break off", {{"default", "10111111"}}, "default", 4},
      {"--checks off --category statusFatal --terminate on",
       {{"default", "01111101"}, {"statusFatal", "11111110"}},
       "statusFatal",
       4},
      {"--checks off --checks --category warning", {}, "warning", 4},
      {"--checks off on", {{"default", "01111101"}}, "default", 4},
      {"--checks on off", {}, "default", 4},
      {"--checks --exceptions off", {{"default", "01111110"}}, "default", 4},
      {"--checks off --exceptions", {{"default", "01111101"}}, "default", 4},
      {"--category", {}, "default", 4},
      {"--category warning --category", {}, "warning", 4},
      {"--unknown off --checks off", {{"default", "01111101"}}, "default", 4},
      {"on off --Checks off", {}, "default", 4},
      {"--category statusWarning --exceptions on", {{"statusWarning", "01111111"}}, "statusWarning", 4},
      {"--category Default --break off", {{"Default", "00111111"}}, "Default", 5},
      {"--category mine --category mine --checks off", {{"mine", "01111101"}}, "mine", 5},
      {"--category \"status Warning\" --break off", {{"status Warning", "00111111"}}, "status Warning", 5},
      {"--category \"\" --terminate", {{"", "11111111"}}, "", 5},
      {"--category on --break off", {{"on", "00111111"}}, "on", 5},
      // "--category" before an option selects "default", not the category named before.
      {"--category mine --category --terminate on --checks off",
       {{"default", "01111101"}, {"mine", "01111111"}},
       "default",
       5},
      {"--categoryhex 226D --break off", {{"\"m", "00111111"}}, "\"m", 5},
      {"--categoryhex 6D696E65 --checks off", {{"mine", "01111101"}}, "mine", 5},
      {"--categoryhex 6D6 --checks off", {}, "(none)", 4},
      {"--categoryhex 6G --checks off", {}, "(none)", 4},
      {"--categoryhex 6D00 --checks off", {}, "(none)", 4},
      {"--preconditions off --postconditions off --classinvariants off --loopinvariants off",
       {{"default", "01000011"}},
       "default",
       4},
      {"", {}, "default", 4},
      {" \t\n ", {}, "default", 4},
  };
  for (const tGrammarCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new instance for each case keeps created categories and changed switches from leaking into
    // the next one.
    tAssertConfiguration configuration(kPrivateHost);
    configuration.configure(c.text);
    EXPECT_EQ(current(configuration), c.currentAfter);
    EXPECT_EQ(configuration.getCategoryCount(), c.categoriesAfter);
    for (const auto& row : kInitialFlags) {
      bool listed = false;
      for (const auto& change : c.changed) listed = listed || change.first == row[0];
      // Built-in categories that the case does not list must still match the initial table, which
      // catches a switch applied to the wrong category.
      if (!listed) {
        EXPECT_EQ(flags(configuration, row[0]), row[1]) << row[0];
      }
    }
    for (const auto& change : c.changed) EXPECT_EQ(flags(configuration, change.first.c_str()), change.second);
  }
}

TEST(AssertConfiguration, VectorsWithoutTokens) {
  tAssertConfiguration configuration(kPrivateHost);
  char option[] = "--checks";
  char off[] = "off";
  char* argv[] = {option, off};
  // A null vector, a zero count and a negative count must each be a no-op. Comparing the whole
  // text afterwards covers every switch and category at once.
  configuration.configure(2, nullptr);
  configuration.configure(0, argv);
  configuration.configure(-1, argv);
  EXPECT_EQ(inquireText(configuration), kInitialText);
  // A hole in a caller's vector names nothing; the tokens around it still count.
  char* holed[] = {option, nullptr, off};
  // The null lies between the option and its value, and "off" still reaches "--checks": a null
  // token is skipped rather than taken as the value, which would have turned the switch on.
  configuration.configure(3, holed);
  EXPECT_EQ(flags(configuration, "default"), "01111101");
}

TEST(AssertConfiguration, SwitchAccessors) {
  typedef bool (tAssertConfiguration::*tQuery)(const char*) const;
  typedef void (tAssertConfiguration::*tSetter)(const char*);
  struct tTriple {
    tQuery query;
    tSetter enable;
    tSetter disable;
    bool tAssertConfiguration::tConfigElem::*member;
  };
  // The rows must stay in the digit order of flags(), because the loop uses the row index as the
  // position of the switch in the expected string.
  const tTriple triples[] = {
      {&tAssertConfiguration::terminateOnViolationIsEnabled, &tAssertConfiguration::enableTerminateOnViolation,
       &tAssertConfiguration::disableTerminateOnViolation, &tAssertConfiguration::tConfigElem::terminateOnViolation},
      {&tAssertConfiguration::breakOnViolationIsEnabled, &tAssertConfiguration::enableBreakOnViolation,
       &tAssertConfiguration::disableBreakOnViolation, &tAssertConfiguration::tConfigElem::breakOnViolation},
      {&tAssertConfiguration::preconditionsAreEnabled, &tAssertConfiguration::enablePreconditions,
       &tAssertConfiguration::disablePreconditions, &tAssertConfiguration::tConfigElem::preconditions},
      {&tAssertConfiguration::postconditionsAreEnabled, &tAssertConfiguration::enablePostconditions,
       &tAssertConfiguration::disablePostconditions, &tAssertConfiguration::tConfigElem::postconditions},
      {&tAssertConfiguration::classInvariantsAreEnabled, &tAssertConfiguration::enableClassInvariants,
       &tAssertConfiguration::disableClassInvariants, &tAssertConfiguration::tConfigElem::classInvariants},
      {&tAssertConfiguration::loopInvariantsAreEnabled, &tAssertConfiguration::enableLoopInvariants,
       &tAssertConfiguration::disableLoopInvariants, &tAssertConfiguration::tConfigElem::loopInvariants},
      {&tAssertConfiguration::checksAreEnabled, &tAssertConfiguration::enableChecks,
       &tAssertConfiguration::disableChecks, &tAssertConfiguration::tConfigElem::checks},
      {&tAssertConfiguration::exceptionsAreEnabled, &tAssertConfiguration::enableExceptions,
       &tAssertConfiguration::disableExceptions, &tAssertConfiguration::tConfigElem::exceptions},
  };
  for (std::size_t i = 0; i < sizeof triples / sizeof triples[0]; ++i) {
    SCOPED_TRACE(i);
    const tTriple& t = triples[i];
    tAssertConfiguration configuration(kPrivateHost);
    (configuration.*t.disable)("warning");
    // The state is read both through the query method and through the table element, so a query
    // wired to the wrong member fails even if its setters share the mistake.
    EXPECT_FALSE((configuration.*t.query)("warning"));
    tAssertConfiguration::tConfigElem e;
    ASSERT_TRUE(configuration.findCategory("warning", e));
    EXPECT_FALSE(e.*t.member);
    (configuration.*t.enable)("warning");
    EXPECT_TRUE((configuration.*t.query)("warning"));
    ASSERT_TRUE(configuration.findCategory("warning", e));
    EXPECT_TRUE(e.*t.member);
    // Only this switch of only this category changed.
    std::string expected = kInitialFlags[1][1];
    // "warning" starts as "00111111" and the switch was last enabled. Row 0 therefore expects
    // "10111111" and row 1 "01111111", while for the other rows the digit was already on and the
    // string is unchanged.
    expected[i] = '1';
    EXPECT_EQ(flags(configuration, "warning"), expected);
    EXPECT_EQ(flags(configuration, "default"), kInitialFlags[0][1]);
    // A category that is not in the table reads as off and is never created.
    (configuration.*t.enable)("nope");
    EXPECT_FALSE((configuration.*t.query)("nope"));
    EXPECT_FALSE((configuration.*t.query)(nullptr));
    (configuration.*t.enable)(nullptr);
    // Neither the unknown name nor the null pointer may have added a category through a setter.
    EXPECT_EQ(configuration.getCategoryCount(), 4u);
  }
}

TEST(AssertConfiguration, InquireConvention) {
  tAssertConfiguration configuration(kPrivateHost);
  const std::string full = kInitialText;
  unsigned int needed = 0;
  // The needed size covers the whole text plus its terminator and does not depend on how much fits
  // into the buffer, which the call with the small buffer below confirms.
  configuration.inquire(nullptr, 0, &needed);
  EXPECT_EQ(needed, full.size() + 1);
  char small[12];
  needed = 0;
  // With 12 bytes of room the result is the first 11 characters, " --category", followed by a
  // terminator: a text that is cut short still ends properly.
  configuration.inquire(small, sizeof small, &needed);
  EXPECT_EQ(std::string(small), full.substr(0, sizeof small - 1));
  EXPECT_EQ(needed, full.size() + 1);
  char untouched[4] = {'x', 'x', 'x', 'x'};
  // A capacity of zero leaves no room even for a terminator, so the buffer must stay as it is. The
  // size pointer may be null.
  configuration.inquire(untouched, 0, nullptr);
  EXPECT_EQ(untouched[0], 'x');
}

TEST(AssertConfiguration, ByteWiseOrder) {
  tAssertConfiguration configuration(kPrivateHost);
  // The names are chosen to tell orderings apart. Upper case sorts before "_" and lower case,
  // "default" before the longer "default2", and the byte 0xC3 after "warning". Comparing bytes as
  // signed characters would put that last name first, and a locale-aware comparison could mix the
  // cases.
  configuration.configure("--category a --category Z --category \xC3\xA9t\xC3\xA9 --category _ --category default2");
  EXPECT_EQ(listedNames(inquireText(configuration)),
            (std::vector<std::string>{"Z", "_", "a", "default", "default2", "statusFatal", "statusWarning", "warning",
                                      "\xC3\xA9t\xC3\xA9"}));
}

TEST(AssertConfiguration, InquiredTextRestoresEveryFlag) {
  tAssertConfiguration configuration(kPrivateHost);
  // Creates five categories beside the four built-in ones, each with a different switch off, so
  // that a mix-up between names or between switches shows. The names cover a blank, an empty
  // string, a tab and a quote inside a token, which are the hard cases for writing a name so that
  // it reads back unchanged.
  configuration.configure("--category mine --checks off --terminate --category \"two words\" --break off"
                          " --category \"\" --exceptions off --category \"tab\there\" --loopinvariants off"
                          " --category a\"b --preconditions off --category warning --classinvariants off");
  const std::string taken = inquireText(configuration);
  const unsigned int categories = configuration.getCategoryCount();
  EXPECT_EQ(categories, 9u);

  // Flip every switch of every category, then apply the text taken before.
  typedef void (tAssertConfiguration::*tSetter)(const char*);
  const std::pair<tSetter, tSetter> setters[] = {
      {&tAssertConfiguration::enableTerminateOnViolation, &tAssertConfiguration::disableTerminateOnViolation},
      {&tAssertConfiguration::enableBreakOnViolation, &tAssertConfiguration::disableBreakOnViolation},
      {&tAssertConfiguration::enablePreconditions, &tAssertConfiguration::disablePreconditions},
      {&tAssertConfiguration::enablePostconditions, &tAssertConfiguration::disablePostconditions},
      {&tAssertConfiguration::enableClassInvariants, &tAssertConfiguration::disableClassInvariants},
      {&tAssertConfiguration::enableLoopInvariants, &tAssertConfiguration::disableLoopInvariants},
      {&tAssertConfiguration::enableChecks, &tAssertConfiguration::disableChecks},
      {&tAssertConfiguration::enableExceptions, &tAssertConfiguration::disableExceptions},
  };
  // This list has to name all nine categories. One left out would keep its old switches, and the
  // restore below would then prove nothing about it.
  for (const char* name :
       {"default", "warning", "statusWarning", "statusFatal", "mine", "two words", "", "tab\there", "a\"b"}) {
    const std::string before = flags(configuration, name);
    // The setter is chosen from the state recorded before the loop, so each switch is flipped
    // exactly once: a '1' is disabled, a '0' enabled.
    for (int i = 0; i < 8; ++i) (configuration.*(before[i] == '1' ? setters[i].second : setters[i].first))(name);
    for (int i = 0; i < 8; ++i) EXPECT_NE(flags(configuration, name)[i], before[i]) << name;
  }
  // The text names every category and every switch, so applying it undoes all the flips without
  // relying on the state it finds.
  configuration.configure(taken.c_str());
  EXPECT_EQ(inquireText(configuration), taken);
  EXPECT_EQ(configuration.getCategoryCount(), categories);

  // The same text builds the same table in a fresh instance.
  tAssertConfiguration fresh(kPrivateHost);
  // Here the five created categories do not exist yet, so the text has to create them as well as
  // set their switches.
  fresh.configure(taken.c_str());
  EXPECT_EQ(inquireText(fresh), taken);
}

TEST(AssertConfiguration, EveryNameSurvivesInquireAndPushPop) {
  // Names a caller's argument vector can make, among them ones no token of the text can hold.
  const char* const names[] = {"plain", "x\"y", "with blank", "", "tab\there", "\"quoted", "\"", "a \"b c", "\"\" \""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    tAssertConfiguration configuration(kPrivateHost);
    // The tokens bypass text parsing so that each name arrives byte for byte. The second category
    // "zz" follows with a switch of its own, so a name that swallowed or split its neighbours when
    // read back would disturb "zz" too.
    apply(configuration, {"--category", name, "--break", "off", "--category", "zz", "--checks", "off"});
    const std::string taken = inquireText(configuration);
    EXPECT_EQ(flags(configuration, name), "00111111");
    // Four built-in categories, the name under test and "zz".
    EXPECT_EQ(configuration.getCategoryCount(), 6u);

    tAssertConfiguration copy(kPrivateHost);
    copy.configure(taken.c_str());
    EXPECT_EQ(inquireText(copy), taken);
    EXPECT_EQ(copy.getCategoryCount(), 6u);

    configuration.pushConfiguration();
    // Sets both switches to the opposite of the saved state. If the saved form of the name did not
    // read back as the same name, the pop would leave "--break" on here.
    apply(configuration, {"--category", name, "--break", "on", "--category", "zz", "--checks", "on"});
    configuration.popConfiguration();
    EXPECT_EQ(inquireText(configuration), taken);
    EXPECT_EQ(configuration.getCategoryCount(), 6u);
  }
  // A hexadecimal name that reads as an option ("--x") would select "default" if written plainly.
  {
    tAssertConfiguration configuration(kPrivateHost);
    // The bytes 2D 2D 78 spell "--x".
    configuration.configure("--categoryhex 2D2D78 --break off --category zz --checks off");
    EXPECT_EQ(flags(configuration, "--x"), "00111111");
    const std::string taken = inquireText(configuration);
    tAssertConfiguration copy(kPrivateHost);
    copy.configure(taken.c_str());
    EXPECT_EQ(inquireText(copy), taken);
    configuration.pushConfiguration();
    configuration.configure("--categoryhex 2D2D78 --break on");
    configuration.popConfiguration();
    EXPECT_EQ(inquireText(configuration), taken);
    // Had the saved name been read as an option, its switches would have landed on "default", as
    // "--category" before an option selects that category.
    EXPECT_EQ(flags(configuration, "default"), "01111111");
  }
  // Names without blanks or quotes keep their plain text.
  tAssertConfiguration configuration(kPrivateHost);
  configuration.configure("--category plain");
  EXPECT_NE(inquireText(configuration).find(" --category plain --terminate off"), std::string::npos);
}

TEST(AssertConfiguration, PushChangePop) {
  tAssertConfiguration configuration(kPrivateHost);
  // Makes something other than "default" current before the first save, so the final pop shows
  // that the saved selection returns and not merely the initial one.
  configuration.configure("--category warning");
  configuration.pushConfiguration();
  configuration.configure("--category default --checks off --category mine --break off");
  EXPECT_EQ(current(configuration), "mine");
  // This level holds "mine" as current and the checks of "default" off. The first pop must come
  // back to exactly this state, and only the second to the initial switches.
  configuration.pushConfiguration();
  configuration.configure("--category statusFatal --terminate");
  EXPECT_EQ(configuration.getSavedCount(), 2u);

  configuration.popConfiguration();
  EXPECT_EQ(current(configuration), "mine");
  EXPECT_EQ(flags(configuration, "statusFatal"), "01111110");
  EXPECT_EQ(flags(configuration, "default"), "01111101");

  configuration.popConfiguration();
  EXPECT_EQ(current(configuration), "warning");
  EXPECT_EQ(flags(configuration, "default"), "01111111");
  // Categories are never removed; one created after the push keeps its switches.
  EXPECT_EQ(flags(configuration, "mine"), "00111111");
  // Each pop removes one entry, which makes the further pop below the case of an empty stack.
  EXPECT_EQ(configuration.getSavedCount(), 0u);

  configuration.popConfiguration();  // nothing saved: nothing happens
  EXPECT_EQ(current(configuration), "warning");
  EXPECT_EQ(flags(configuration, "default"), "01111111");
}

TEST(AssertConfiguration, DestructionPopsAndFreesEverything) {
  // The block count is taken before the instance exists and compared after the inner scope has
  // destroyed it. Comparing inside the scope would count blocks the instance still rightly owns.
  const long live = moxuTesting::liveBlockCount();
  {
    tAssertConfiguration configuration(kPrivateHost);
    configuration.configure("--category one --category two --category three --category four --category five");
    // The five saved configurations are deliberately left in place, so the destructor has to
    // release them along with the categories, including one created after the last save.
    for (int i = 0; i < 5; ++i) configuration.pushConfiguration();
    configuration.configure("--category six");
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

TEST(AssertConfiguration, VeryLongName) {
  tAssertConfiguration configuration(kPrivateHost);
  // At 100000 characters the name would expose any fixed-size buffer or truncation on the way in,
  // in the lookup or on the way out.
  const std::string name(100000, 'n');
  configuration.configure(("--category " + name + " --checks off").c_str());
  EXPECT_EQ(current(configuration), name);
  EXPECT_EQ(flags(configuration, name.c_str()), "01111101");
  const std::string text = inquireText(configuration);
  EXPECT_NE(text.find(" --category " + name + " --terminate off"), std::string::npos);
}

TEST(AssertConfiguration, ThousandsOfCategories) {
  const long live = moxuTesting::liveBlockCount();
  {
    tAssertConfiguration configuration(kPrivateHost);
    std::string text;
    const int created = 5000;
    // Names in descending order, so that every insertion goes to the front.
    for (int i = created - 1; i >= 0; --i) {
      // The offset of 100000 gives every number six digits, so byte-wise order of the names agrees
      // with numeric order. Without it "c10" would sort before "c9" and the insertions would no
      // longer all go to the front.
      text += " --category c" + std::to_string(100000 + i);
      if (i % 7 == 0) text += " --break off";
    }
    configuration.configure(text.c_str());
    EXPECT_EQ(configuration.getCategoryCount(), 4u + created);
    for (int i = 0; i < created; ++i) {
      const std::string name = "c" + std::to_string(100000 + i);
      ASSERT_EQ(flags(configuration, name.c_str()), i % 7 == 0 ? "00111111" : "01111111") << name;
    }
    for (const auto& row : kInitialFlags) EXPECT_EQ(flags(configuration, row[0]), row[1]);
    const std::vector<std::string> names = listedNames(inquireText(configuration));
    ASSERT_EQ(names.size(), 4u + created);
    // Strictly ascending neighbours prove both that the list is sorted and that no name occurs
    // twice.
    for (std::size_t i = 1; i < names.size(); ++i) ASSERT_LT(names[i - 1], names[i]);
    configuration.pushConfiguration();
    // 7 is divisible by 7, so this category was created with break off. A bare "--break" turns it
    // on, and the pop has to find it among thousands and turn it off again.
    configuration.configure("--category c100007 --break");
    configuration.popConfiguration();
    EXPECT_EQ(flags(configuration, "c100007"), "00111111");
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

class AssertConfigurationAllocation : public ::testing::Test {
 protected:
  // Runs even when an ASSERT macro leaves a test early, so an armed failure cannot strike in a
  // later test.
  void TearDown() override { moxuTesting::resetAllocationFaults(); }
};

TEST_F(AssertConfigurationAllocation, FailedCreationLeavesTheTableAndIgnoresFlags) {
  // The category with its name fails (1st allocation), or the new table that holds it (2nd).
  struct tCase {
    const char* name;
    // An empty string creates nothing, leaving the four built-in categories; the other cases start
    // from eight.
    const char* before;  // categories created first
    unsigned long failing;
  };
  const tCase cases[] = {
      {"name copy", "", 1},
      {"name copy with a full table", "--category c1 --category c2 --category c3 --category c4", 1},
      {"table", "", 2},
      {"table with created categories", "--category c1 --category c2 --category c3 --category c4", 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const long live = moxuTesting::liveBlockCount();
    {
      tAssertConfiguration configuration(kPrivateHost);
      configuration.configure(c.before);
      const std::string before = inquireText(configuration);
      const unsigned int count = configuration.getCategoryCount();

      // The failure is armed immediately before the step under test, after the setup and the
      // reference text, so that the count starts with the creation of "mine". It is withdrawn
      // before the checks, which must not fail by injection.
      moxuTesting::failNthAllocation(c.failing);
      apply(configuration, {"--category", "mine", "--break", "off", "--checks", "off"});
      moxuTesting::resetAllocationFaults();

      EXPECT_EQ(configuration.getCategoryCount(), count);
      EXPECT_EQ(flags(configuration, "mine"), "absent");
      // After a failed creation no category is current. The switches that followed "mine"
      // therefore go nowhere, instead of changing "default", which was current in the cases that
      // created nothing first.
      EXPECT_EQ(current(configuration), "(none)");
      EXPECT_EQ(inquireText(configuration), before);  // nothing lost, nothing changed
      // The next "--category" works again, and so does creating the same name.
      configuration.configure("--break off --category default --checks off --category mine --exceptions off");
      EXPECT_EQ(flags(configuration, "default"), "01111101");
      EXPECT_EQ(flags(configuration, "mine"), "01111110");
      EXPECT_EQ(configuration.getCategoryCount(), count + 1);
      // Saving and restoring while no category is current gives that state back.
      configuration.configure("--category \"\"");
      moxuTesting::failNthAllocation(1);
      apply(configuration, {"--category", "other"});
      moxuTesting::resetAllocationFaults();
      configuration.pushConfiguration();
      // Selects a category between the save and the restore; otherwise "(none)" would still be
      // there even if the pop did nothing.
      configuration.configure("--category warning");
      configuration.popConfiguration();
      EXPECT_EQ(current(configuration), "(none)");
    }
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
}

TEST_F(AssertConfigurationAllocation, FailedPushAndPop) {
  const long live = moxuTesting::liveBlockCount();
  {
    tAssertConfiguration configuration(kPrivateHost);
    // The text (1st) or the stack's storage (2nd) cannot be allocated: nothing is pushed.
    for (unsigned long failing : {1ul, 2ul}) {
      moxuTesting::failNthAllocation(failing);
      configuration.pushConfiguration();
      moxuTesting::resetAllocationFaults();
      EXPECT_EQ(configuration.getSavedCount(), 0u) << failing;
    }
    // The pop's token vector cannot be allocated: the entry is gone and nothing is applied.
    configuration.pushConfiguration();
    configuration.configure("--checks off --category warning");
    moxuTesting::failNthAllocation(1);
    configuration.popConfiguration();
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(configuration.getSavedCount(), 0u);
    // The changes made after the push remain, because the entry was discarded without being
    // applied. A failed pop cannot be repeated: its saved state is lost.
    EXPECT_EQ(flags(configuration, "default"), "01111101");
    EXPECT_EQ(current(configuration), "warning");
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

TEST_F(AssertConfigurationAllocation, EveryFailurePointOfAConfigurationRun) {
  // Allocations of the run: token vector, text copy, then for each of b, a and c the category
  // and the index that enters it. Failing the vector or the copy applies nothing; failing the
  // allocation of a category, or of the index that enters it, leaves just that category out (and
  // the flag after it unapplied).
  const char text[] = "--category b --checks off --category a --break off --category c --terminate";
  // Two allocations for the text and two for each of three categories make eight, so failure 9 is
  // never reached and serves as the complete run. Allocations 3, 5 and 7 are the categories b, a
  // and c, and 4, 6 and 8 the indexes that enter them. A change to how often the code allocates
  // shifts these numbers.
  const struct {
    unsigned long failing;
    const char* absent[3];
  } cases[] = {
      {1, {"a", "b", "c"}}, {2, {"a", "b", "c"}}, {3, {"b"}}, {4, {"b"}}, {5, {"a"}},
      {6, {"a"}},           {7, {"c"}},           {8, {"c"}}, {9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    const long live = moxuTesting::liveBlockCount();
    {
      tAssertConfiguration configuration(kPrivateHost);
      moxuTesting::failNthAllocation(c.failing);
      configuration.configure(text);
      moxuTesting::resetAllocationFaults();
      for (const auto& expected :
           {std::make_pair("b", "01111101"), std::make_pair("a", "00111111"), std::make_pair("c", "11111111")}) {
        bool absent = false;
        // Unused places in the array are null and must be skipped before a std::string is built
        // from them.
        for (const char* name : c.absent) absent = absent || (name != nullptr && std::string(name) == expected.first);
        EXPECT_EQ(flags(configuration, expected.first), absent ? "absent" : expected.second) << expected.first;
      }
      // A switch that follows a failed creation must not slip onto a built-in category. With b
      // missing, for example, "--checks off" is ignored until "--category a" makes a category
      // current again.
      for (const auto& row : kInitialFlags) EXPECT_EQ(flags(configuration, row[0]), row[1]);
      // What is there survives a save and restore.
      const std::string taken = inquireText(configuration);
      configuration.pushConfiguration();
      configuration.configure("--category default --break off --category warning --checks off");
      configuration.popConfiguration();
      EXPECT_EQ(inquireText(configuration), taken);
    }
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
}

}  // namespace

TEST(AssertConfiguration, ManyCategoriesInOneTextKeepOnlyTheirOwnMemory) {
  // Tables replaced while lookups may still read them are kept; one configuration that creates
  // many categories must not keep a table for each of them.
  constexpr int kCreated = 2000;
  std::string text;
  for (int i = 0; i < kCreated; ++i) text += " --category many" + std::to_string(i) + " --checks off";
  tAssertConfiguration configuration(kPrivateHost);
  // Taken once the instance and the text exist, so the difference counts just the blocks that the
  // one configure call leaves allocated.
  const long before = moxuTesting::liveBlockCount();
  configuration.configure(text.c_str());
  const long kept = moxuTesting::liveBlockCount() - before;
  EXPECT_EQ(configuration.getCategoryCount(), 4u + kCreated);
  // Looks up the last category created, which shows that the final index holds it and that its
  // switch was applied.
  EXPECT_FALSE(configuration.checksAreEnabled("many1999"));
  EXPECT_TRUE(configuration.checksAreEnabled("default"));
  // A block per category, and those of the indexes that list them: a sorted one for each of the
  // first 60 created, then hash tables each twice the size of the one before (about log2 of
  // kCreated).
  EXPECT_LE(kept, kCreated + 60 + 16);
}
