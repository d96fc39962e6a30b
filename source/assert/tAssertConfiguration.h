// The per-category configuration of design-by-contract checks: which kinds of checks are evaluated
// and what a violation does (break into the debugger, terminate the process).
#pragma once

#include "../config/tConfigurable.h"
#include "../config/tConfigurationStack.h"
#include "../tovaluExport.h"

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

  tAssertConfiguration(const tAssertConfiguration&) = delete;
  tAssertConfiguration& operator=(const tAssertConfiguration&) = delete;

  // --- configuration -----------------------------------------------------------------------
  using tConfigurable::configure;
  // Options: "--category NAME" selects (and, when new, creates) the current category;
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
  // The switches of a category, or null when the category is not in the table.
  const tConfigElem* findCategory(const char* category) const;
  // Name of the category that flag options apply to; null after a category could not be created.
  const char* getCurrentCategory() const { return _current; }
  unsigned int getCategoryCount() const { return _count; }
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
  struct tEntry {
    const char* name;
    bool ownsName;  // a created category's copy (from the platform allocator)
    tConfigElem flags;
  };
  // Categories held without any allocation; the four built-ins always fit.
  static constexpr unsigned int kInlineCapacity = 8;

  tConfigElem* _find(const char* category);
  // Position of the first entry whose name is not below category.
  unsigned int _lowerBound(const char* category) const;
  // Enters a created category with default switches; returns its name (the table's copy), or
  // null when the copy or the room for it could not be allocated (the table is then unchanged).
  const char* _create(const char* name, unsigned int position);
  void _insertEntry(unsigned int position, const tEntry& entry);
  bool _grow();
  void _set(const char* category, bool tConfigElem::*flag, bool on);
  bool _get(const char* category, bool tConfigElem::*flag) const;

  tEntry _inlineEntries[kInlineCapacity];
  tEntry* _entries;
  unsigned int _count = 0;
  unsigned int _capacity = kInlineCapacity;
  const char* _current = nullptr;
  // Saved texts, each tagged with the category that was current.
  tConfigurationStack _saved;

  const char* _configVariable;
  bool _kernelSide;
};

}  // namespace nTOVAL100
