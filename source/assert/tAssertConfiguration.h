// The per-category configuration of design-by-contract checks: which kinds of checks are evaluated
// and what a violation does (break into the debugger, terminate the process).
#pragma once

#include "../support/tConfigurable.h"
#include "../support/tConfigurationStack.h"
#include "../tovaluExport.h"
#include "tAssertCategoryIndex.h"

namespace nTOVAL100 {

class TOVALU_API tAssertConfiguration : public tConfigurable {
 public:
  // The switches of one category, in the order the configuration text lists them.
  struct tConfigElem {
    bool terminateOnViolation = false;
    bool breakOnViolation = true;
    bool preconditions = true;
    bool postconditions = true;
    bool classInvariants = true;
    bool loopInvariants = true;
    bool checks = true;
    bool exceptions = true;
  };

  // The library's own configuration reads TVL_ASSERT_CONFIG and forwards that text to the kernel
  // twin ("kernel/assert"); the twin's configuration (a kernel-side host) reads its own variable
  // and forwards nothing.
  static const tHost kUserHost;

  // Most categories a configuration holds, the built-in ones included: a name beyond it is not
  // entered (categories are never removed, so text from any source could otherwise grow the table
  // without end).
  static constexpr unsigned int kMostCategories = tAssertCategoryIndex::kMostCategories;

  // Names of the built-in categories.
  static constexpr const char* kDefault = "default";
  static constexpr const char* kWarning = "warning";
  static constexpr const char* kStatusWarning = "statusWarning";
  static constexpr const char* kStatusFatal = "statusFatal";

  // The process-wide configuration. name is accepted and not used.
  static tAssertConfiguration& getInstance(const char* name = nullptr);

  // Builds the table with the four built-in categories, makes "default" current, then applies the
  // host's environment variable. The library builds the process-wide instance itself; further
  // instances serve other hosts (the kernel twin) and tests.
  explicit tAssertConfiguration(const tHost& host = kUserHost);
  // Pops (re-applies) every saved configuration, then frees the created categories' names.
  ~tAssertConfiguration() override;
  // The stop steps: pops every saved configuration. The category table stays, so that checks on
  // threads still running while the process ends read a table that is not freed. The
  // process-wide configuration ends this way at unload; it is never destroyed.
  void shutDown();

  tAssertConfiguration(const tAssertConfiguration&) = delete;
  tAssertConfiguration& operator=(const tAssertConfiguration&) = delete;

  // --- configuration -----------------------------------------------------------------------
  using tConfigurable::configure;
  // Options: "--category NAME" selects (and, when new, creates) the current category, and so does
  // "--categoryhex HEX" for a name written as hexadecimal bytes (inquire writes names that no
  // token can hold that way);
  // "--terminate", "--break", "--preconditions", "--postconditions", "--classinvariants",
  // "--loopinvariants", "--checks" and "--exceptions", each optionally followed by "on" or "off"
  // (on when neither follows), set a switch of the current category. Other tokens are ignored.
  void configure(int argc, char** const argv) override;
  // Applies the host's environment variable (and forwards it to the twin on the user side).
  void configure() override;
  // " --category NAME --terminate on|off ... --exceptions on|off" for every category, in
  // byte-wise order of the names.
  void inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  void pushConfiguration() override;
  void popConfiguration() override;

  // --- lookups -------------------------------------------------------------------------------
  // Copies the switches of a category into switches; false (switches unchanged) when the
  // category is not in the table. Safe on any thread while another one configures.
  bool findCategory(const char* category, tConfigElem& switches) const;
  // The positions of the switches in tConfigElem.
  enum tSwitchPosition : unsigned int {
    kTerminateSwitch,
    kBreakSwitch,
    kPreconditionsSwitch,
    kPostconditionsSwitch,
    kClassInvariantsSwitch,
    kLoopInvariantsSwitch,
    kChecksSwitch,
    kExceptionsSwitch
  };
  // The switch at position (0 terminate ... 7 exceptions, the order of tConfigElem) of a category,
  // for the evaluation of a contract check: false for a category not in the table, and the
  // first such evaluation of each category says on the debugger output that its checks evaluate
  // nothing and how to name it. Safe on any thread while another one configures.
  bool evaluates(const char* category, unsigned int position) const;
  // Name of the category that flag options apply to; null after a category could not be created.
  const char* getCurrentCategory() const { return _current; }
  unsigned int getCategoryCount() const { return _index.count(); }
  // Depth of the stack of saved configurations.
  unsigned int getSavedCount() const { return _saved.depth(); }

  // --- switches: queries give false and setters do nothing for a category not in the table ---
  bool terminateOnViolationIsEnabled(const char* category) const;
  void enableTerminateOnViolation(const char* category);
  void disableTerminateOnViolation(const char* category);
  bool breakOnViolationIsEnabled(const char* category) const;
  void enableBreakOnViolation(const char* category);
  void disableBreakOnViolation(const char* category);
  bool preconditionsAreEnabled(const char* category) const;
  void enablePreconditions(const char* category);
  void disablePreconditions(const char* category);
  bool postconditionsAreEnabled(const char* category) const;
  void enablePostconditions(const char* category);
  void disablePostconditions(const char* category);
  bool classInvariantsAreEnabled(const char* category) const;
  void enableClassInvariants(const char* category);
  void disableClassInvariants(const char* category);
  bool loopInvariantsAreEnabled(const char* category) const;
  void enableLoopInvariants(const char* category);
  void disableLoopInvariants(const char* category);
  bool checksAreEnabled(const char* category) const;
  void enableChecks(const char* category);
  void disableChecks(const char* category);
  bool exceptionsAreEnabled(const char* category) const;
  void enableExceptions(const char* category);
  void disableExceptions(const char* category);

 private:
  // The apply step of the option grammar sets the current category and the switches.
  friend class tAssertOptions;
  // The name of the category of that name, entered first when it is new (null when it could not).
  const char* _select(const char* name);
  void _set(const char* category, unsigned int bit, bool on);
  bool _get(const char* category, unsigned int bit) const;
  // Says, once a category, that checks of a category not in the table evaluate nothing.
  static void _sayUnnamed(const char* category);

  tAssertCategoryIndex _index;
  const char* _current = nullptr;
  // Saved texts, each tagged with the category that was current.
  tConfigurationStack _saved;

  const char* _configVariable;
  bool _kernelSide;
};

}  // namespace nTOVAL100
