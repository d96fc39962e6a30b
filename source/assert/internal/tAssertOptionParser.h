// The grammar of the assertion configuration's option text: tokens in, one record per option out,
// and what the text asks for that the grammar ignores reported as findings. It reads no
// configuration and changes none; tAssertOptions applies the records.
#pragma once

#include "../../tovaluExport.h"

namespace nTOVAL100 {

class tFindingsCollector;

// One option as the text gives it.
struct tAssertOption {
  enum tKind {
    // "--category NAME" or "--categoryhex HEX": name becomes the current category, created when
    // it is new.
    kCategory,
    // "--categoryhex" with a token that spells no name: no category is current after it.
    kNoCategory,
    // "--category" or "--categoryhex" followed by an option, which is taken for the name:
    // "default" becomes current.
    kDefaultCategory,
    // A flag option: a switch of the current category goes on or off.
    kSwitch
  };
  // How a flag option's value is given.
  enum tValue {
    kOmitted,  // nothing follows, or an option does (which is read as an option of its own): on
    kWritten,  // "on" or "off" follows
    kStray     // a token that is neither follows: on, and that token is ignored
  };

  tKind kind = kCategory;
  // The option as the text writes it.
  const char* option = nullptr;
  // The token after the option: the name as written, the option taken for the name, or the
  // value of a flag (null when kOmitted).
  const char* token = nullptr;
  // kCategory: the name, decoded for "--categoryhex" (valid until the parser reads on).
  const char* name = nullptr;
  // kSwitch: the switch's position (tAssertConfiguration::tSwitchPosition), its new state and
  // how the value was given.
  unsigned int bit = 0;
  bool on = true;
  tValue value = kOmitted;
};

class TOVALU_API tAssertOptionParser {
 public:
  static constexpr unsigned int kFlagCount = 8;
  static constexpr const char* kCategoryOption = "--category";
  static constexpr const char* kCategoryHexOption = "--categoryhex";
  // The flag option of the switch at position bit ("--terminate" ... "--exceptions").
  static const char* flagOption(unsigned int bit);

  // Reads the tokens of argv (null entries name nothing); what it ignores goes to findings.
  tAssertOptionParser(int argc, char* const* argv, tFindingsCollector& findings);
  // Frees the last decoded name.
  ~tAssertOptionParser();
  tAssertOptionParser(const tAssertOptionParser&) = delete;
  tAssertOptionParser& operator=(const tAssertOptionParser&) = delete;

  // Reads up to the end of the next option and describes it in option; false when no option is
  // left. A name the record points to stays valid until the next call.
  bool next(tAssertOption& option);

 private:
  int _argc;
  char* const* _argv;
  tFindingsCollector& _findings;
  int _at = 0;
  char* _decoded = nullptr;
};

}  // namespace nTOVAL100
