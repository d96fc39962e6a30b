// The evaluation entry points, the violation line, the reaction to a violation and the contract
// macros, on the process-wide configuration and trace (both restored after every test).
#include <gtest/gtest.h>

#include <string>

#include "assert/contractEvaluation.h"
#include "assert/tAssertConfiguration.h"
#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"

// Defined ahead of the contracts header because its macros put this name and version into the
// violation line, where they read "macros--2.1.0f17".
#define TVL_COMPONENT_NAME "macros"
#define TVL_COMPONENT_VERSION tSSVersion(2, 1, 0, tSSVersion::kFinal, 17)
#include "assert/tovaluContracts.h"

using nTOVAL100::tAssertConfiguration;
using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

// Handed directly to the entry points. The default prefix has no version field, so this one
// appears in none of the expected lines.
const tSSVersion kVersion(1, 2, 3, tSSVersion::kFinal, 4);

// Lets each test change the process-wide singletons and undoes it afterwards. The assert
// configuration is saved as a whole, the trace only in part: a test that touches more than its
// destination, its on/off state or the verbosity field has to restore that itself.
class ContractEvaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    configuration.pushConfiguration();
    // setDestination hands back the destination it replaces; without keeping it, TearDown could
    // not reinstate it.
    previous = trace.setDestination(destination);
  }
  void TearDown() override {
    // Has to happen before the fixture goes away: the trace outlives it and would otherwise go on
    // writing to a destroyed member.
    trace.setDestination(*previous);
    trace.enable();
    trace.disableVerbosity();
    // Drops the switches a test changed and the categories it named, so that the next test finds
    // them as before.
    configuration.popConfiguration();
  }

  // The prefix the process-wide trace writes with its default switches (component name, line
  // number, file name; width 50 with truncation).
  static std::string prefix(const std::string& fields) { return fields + std::string(49 - fields.size(), '-') + "] "; }

  tAssertConfiguration& configuration = tAssertConfiguration::getInstance();
  tTrace& trace = tTrace::getInstance();
  tRecordingTraceDestination destination;
  nTOVAL100::iTraceDestination* previous = nullptr;
};

// The six entry points share this signature, which is what lets one table drive them all.
typedef bool (*tEvaluator)(const char*, const char*, tSSVersion, unsigned int, const char*);

struct tKind {
  const char* name;
  tEvaluator evaluate;
  // The flag that turns this kind off and on within a category.
  const char* option;
};
const tKind kKinds[] = {
    {"require", &nTOVAL100::evalRequire, "--preconditions"},
    {"ensure", &nTOVAL100::evalEnsure, "--postconditions"},
    {"class invariant", &nTOVAL100::evalClassInvariant, "--classinvariants"},
    {"loop invariant", &nTOVAL100::evalLoopInvariant, "--loopinvariants"},
    {"check", &nTOVAL100::evalCheck, "--checks"},
    {"exception", &nTOVAL100::evalException, "--exceptions"},
};

// Turns off one switch at a time in default and asks all six kinds, so a kind that read another's
// switch would show up in one of the two roles.
TEST_F(ContractEvaluation, EachKindReadsItsOwnSwitch) {
  for (const tKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(kind.evaluate("default", "c", kVersion, 1, "f"));
    EXPECT_TRUE(kind.evaluate("warning", "c", kVersion, 1, "f"));
    // (By kind, not by function address: an imported function's address differs between a static
    // table and code on Windows.)
    EXPECT_EQ(kind.evaluate("statusWarning", "c", kVersion, 1, "f"), std::string(kind.name) != "exception");
    // A name that was never configured and a null category both evaluate to false instead of
    // falling back to default.
    EXPECT_FALSE(kind.evaluate("nope", "c", kVersion, 1, "f"));
    EXPECT_FALSE(kind.evaluate(nullptr, "c", kVersion, 1, "f"));
    configuration.configure((std::string("--category default ") + kind.option + " off").c_str());
    for (const tKind& other : kKinds) {
      // Comparing addresses identifies the kind, since both loops walk the same table by
      // reference: only the kind whose switch is off may answer false.
      EXPECT_EQ(other.evaluate("default", "c", kVersion, 1, "f"), &other != &kind) << other.name;
    }
    // Switched on again so that the next round starts with all six on; otherwise this kind would
    // fail the comparison there.
    configuration.configure((std::string("--category default ") + kind.option + " on").c_str());
  }
}

TEST_F(ContractEvaluation, ViolationLine) {
  // These are 16 characters, so prefix() appends 33 dashes and the closing bracket is character
  // 50.
  const std::string fields = "[comp--42--x.cpp";
  struct tCase {
    const char* category;
    bool verbosityField;
    std::string expected;
  };
  // default and warning have wordings of their own; other names are reported as failures with the
  // name in parentheses. The match is case-sensitive, so "Default" counts as another name. 105 is
  // the verbosity the violation line carries.
  const tCase cases[] = {
      {"default", false, prefix(fields) + "ASSERTION FAILED: it broke\n"},
      {"warning", false, prefix(fields) + "ASSERTION WARNING: it broke\n"},
      {"statusFatal", false, prefix(fields) + "ASSERTION FAILED (statusFatal): it broke\n"},
      {"nope", false, prefix(fields) + "ASSERTION FAILED (nope): it broke\n"},
      {"Default", false, prefix(fields) + "ASSERTION FAILED (Default): it broke\n"},
      {"default", true, prefix(fields + "--105") + "ASSERTION FAILED: it broke\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.category);
    if (c.verbosityField) trace.enableVerbosity();
    destination.writes.clear();
    // The path goes in with its directory, while the expected prefix holds only x.cpp.
    nTOVAL100::notificationAction(c.category, "comp", kVersion, 42, "src/x.cpp", "it broke");
    EXPECT_EQ(destination.text(), c.expected);
    trace.disableVerbosity();
  }
}

// The switches decide whether a condition is evaluated. Once a violation is handed to
// notificationAction it is reported, even with every kind and the break turned off.
TEST_F(ContractEvaluation, ViolationLineIgnoresTheCategorySwitches) {
  configuration.configure(
      "--category default --break off --preconditions off --postconditions off --classinvariants off"
      " --loopinvariants off --checks off --exceptions off");
  nTOVAL100::notificationAction("default", "comp", kVersion, 42, "x.cpp", "still reported");
  EXPECT_EQ(destination.text(), prefix("[comp--42--x.cpp") + "ASSERTION FAILED: still reported\n");
}

TEST_F(ContractEvaluation, FilteredViolationLineIsDroppedAndEnded) {
  // TearDown does not put the filter back, so this test saves and restores the trace configuration
  // itself.
  trace.pushConfiguration();
  // One above the 105 of a violation line, so that line is just filtered out, while the later one
  // at 200 passes.
  trace.configure("--filter \"verbosity>=106\"");
  nTOVAL100::notificationAction("default", "comp", kVersion, 42, "x.cpp", "dropped");
  EXPECT_TRUE(destination.writes.empty());
  // The next line is written as usual, with nothing of the dropped one in it.
  trace.putPrefix("comp", kVersion, 43, "x.cpp", 200, tTrace::kTraceLine).put("next").endl();
  EXPECT_EQ(destination.text(), prefix("[comp--43--x.cpp") + "next\n");
  trace.popConfiguration();
}

TEST_F(ContractEvaluation, ReactionPerCategory) {
  struct tCase {
    const char* category;
    unsigned long halts;
  };
  // statusWarning halts like the fatal ones despite its name; only warning and a category nobody
  // named go on without a halt.
  const tCase cases[] = {{"default", 1}, {"statusFatal", 1}, {"statusWarning", 1}, {"warning", 0}, {"nope", 0}};
  for (bool traceEnabled : {true, false}) {
    if (traceEnabled) {
      trace.enable();
    } else {
      trace.disable();
    }
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(c.category) + (traceEnabled ? "" : " with the trace disabled"));
      destination.writes.clear();
      // The count runs on through the whole process, so only the difference over the two calls
      // says anything.
      const unsigned long halts = moxuTesting::haltCount();
      nTOVAL100::notificationAction(c.category, "comp", kVersion, 7, "x.cpp", "message");
      nTOVAL100::continuationAction(c.category, "comp", kVersion, 7, "x.cpp");
      EXPECT_EQ(moxuTesting::haltCount() - halts, c.halts);
      // The line is written exactly when the trace is enabled; the reaction does not depend on it.
      EXPECT_EQ(destination.writes.empty(), !traceEnabled);
    }
  }
  trace.enable();
  const unsigned long halts = moxuTesting::haltCount();
  // Called directly there is no category to consult, so it halts every time.
  nTOVAL100::breakToDebugger();
  EXPECT_EQ(moxuTesting::haltCount() - halts, 1u);
}

TEST_F(ContractEvaluation, MacrosEvaluateTheConditionOnlyWhenEnabledAndOnce) {
  // "warning" reports without breaking.
  struct tMacro {
    const char* name;
    const char* option;
    // A macro cannot be stored in a table, but a lambda without captures converts to this pointer,
    // so each macro gets a small function around it.
    void (*run)(int& evaluations, bool holds);
  };
  // In (++n, holds) the comma operator counts the evaluation and then yields the wanted outcome. n
  // is therefore 1 after the condition that holds, 2 after the one that fails, and still 2 once
  // the switch is off.
  const tMacro macros[] = {
      {"TVL_REQUIRE", "--preconditions", [](int& n, bool holds) { TVL_REQUIRE("warning", (++n, holds), "required"); }},
      {"TVL_ENSURE", "--postconditions", [](int& n, bool holds) { TVL_ENSURE("warning", (++n, holds), "ensured"); }},
      {"TVL_CLASS_INVARIANT", "--classinvariants",
       [](int& n, bool holds) { TVL_CLASS_INVARIANT("warning", (++n, holds), "class invariant"); }},
      {"TVL_LOOP_INVARIANT", "--loopinvariants",
       [](int& n, bool holds) { TVL_LOOP_INVARIANT("warning", (++n, holds), "loop invariant"); }},
      {"TVL_CHECK", "--checks", [](int& n, bool holds) { TVL_CHECK("warning", (++n, holds), "checked"); }},
      {"TVL_EXCEPTION", "--exceptions",
       [](int& n, bool holds) { TVL_EXCEPTION("warning", (++n, holds), "exceptional"); }},
  };
  for (const tMacro& m : macros) {
    SCOPED_TRACE(m.name);
    const unsigned long halts = moxuTesting::haltCount();
    int n = 0;
    destination.writes.clear();
    m.run(n, true);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(destination.writes.empty());
    m.run(n, false);
    EXPECT_EQ(n, 2);
    EXPECT_NE(destination.text().find("ASSERTION WARNING: "), std::string::npos);
    // Compared over both runs: even the failed condition must not halt in this category.
    EXPECT_EQ(moxuTesting::haltCount(), halts);

    // With the switch off, the failing condition is neither evaluated nor reported.
    configuration.configure((std::string("--category warning ") + m.option + " off").c_str());
    destination.writes.clear();
    m.run(n, false);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(destination.writes.empty());
    configuration.configure((std::string("--category warning ") + m.option + " on").c_str());
  }
}

TEST_F(ContractEvaluation, MacroLineNamesTheComponentAndThePlace) {
  trace.enableVerbosity();
  trace.enableComponentVersion();
  // No padding and no cutting, so the complete line can be compared, however long the file name
  // makes it.
  trace.setMinPrefixWidth(0);
  trace.disableTruncation();
  // A variable instead of a literal, so that the comma expression below can count how often the
  // macro reads its category argument.
  const char* category = "warning";
  int categoryReads = 0;
  // clang-format off
  TVL_CHECK((++categoryReads, category), 1 + 1 == 3, "arithmetic"); const unsigned int line = __LINE__;
  // clang-format on
  trace.disableComponentVersion();
  // Back to the width and truncation that prefix() assumes in the other tests.
  trace.setMinPrefixWidth(50);
  trace.enableTruncation();
  // Both the evaluation and the report need the category, yet an argument with a side effect may
  // run only once.
  EXPECT_EQ(categoryReads, 1);
  EXPECT_EQ(destination.text(), "[macros--2.1.0f17--" + std::to_string(line) +
                                    "--contractEvaluationTest.cpp--105] ASSERTION WARNING: arithmetic\n");
}

// A category that no configuration named evaluates nothing: the first check of each such category
// says so, once, with the option that names it.
TEST_F(ContractEvaluation, AnUnnamedCategorySaysOnceThatItsChecksEvaluateNothing) {
  // Builds the expected message; the name occurs twice in it, as the category and as the option to
  // write.
  const auto said = [](const char* name) {
    return std::string("tovalu: contract checks of category \"") + name +
           "\" evaluate nothing: no configuration named it; name it with --category " + name +
           " (in TVL_ASSERT_CONFIG, for example)\n";
  };
  moxuTesting::captureDebugOutput(true);
  // Throws away what was captured earlier, so the comparison below starts from nothing.
  moxuTesting::takeDebugOutput();
  int evaluated = 0;
  // Six checks of io-unnamed and eighteen of disk-unnamed may yield one message each. No other
  // test here uses these names, since an earlier check would have used up the message.
  for (int i = 0; i < 3; ++i) {
    TVL_REQUIRE("io-unnamed", ++evaluated < 0, "never evaluated");
    TVL_CHECK("io-unnamed", ++evaluated < 0, "never evaluated");
    for (const tKind& kind : kKinds) EXPECT_FALSE(kind.evaluate("disk-unnamed", "c", kVersion, 1, "f"));
  }
  const std::string first = moxuTesting::takeDebugOutput();
  // The messages come in the order in which the categories were first checked.
  EXPECT_EQ(first, said("io-unnamed") + said("disk-unnamed"));
  EXPECT_EQ(evaluated, 0);

  // Once named, its checks are evaluated, and nothing more is said.
  configuration.configure("--category io-unnamed");
  TVL_CHECK("io-unnamed", ++evaluated > 0, "holds");
  EXPECT_EQ(evaluated, 1);
  // The queries of the configuration stay silent: only the evaluation of a check speaks.
  EXPECT_FALSE(configuration.checksAreEnabled("query-unnamed"));
  EXPECT_EQ(moxuTesting::takeDebugOutput(), "");
  moxuTesting::captureDebugOutput(false);
  EXPECT_TRUE(destination.writes.empty());
}

// n becomes 1 in the if branch; a run of the else branch would add 10. The loop adds one for each
// i from 0 to 2, which makes 4.
TEST_F(ContractEvaluation, MacrosAreSingleStatements) {
  int n = 0;
  // Each use is one statement, so it fits an unbraced if/else.
  if (n == 0) TVL_CHECK("warning", ++n > 0, "first");
  else TVL_CHECK("warning", (n += 10) > 0, "never");
  for (int i = 0; i < 3; ++i) TVL_LOOP_INVARIANT("warning", (++n, i < 3), "bounded");
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(destination.writes.empty());
}

}  // namespace
