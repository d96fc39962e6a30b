// The apply step of the assertion configuration's option grammar: a record of
// tAssertOptionParser changes the configuration, and what it did is said from the record.
#pragma once

#include "../../tovaluExport.h"
#include "tAssertOptionParser.h"

namespace nTOVAL100 {

class tAssertConfiguration;
class tFindingsCollector;

class TOVALU_API tAssertOptions {
 public:
  // What applying one option did.
  struct tApplied {
    // The category the option made current or switched, null when there is none.
    const char* category = nullptr;
    // kCategory: the category was created by it; refused: it was not entered because the table
    // holds its most categories (else, with no category, memory ran out).
    bool created = false;
    bool refused = false;
  };

  // Changes configuration as option says; nothing is said.
  static tApplied apply(tAssertConfiguration& configuration, const tAssertOption& option);
  // Reports what applying option did: its effect, or why it was ignored.
  static void say(const tAssertOption& option, const tApplied& applied, tFindingsCollector& findings);
  // Reads argv, applying and saying every option in turn.
  static void run(tAssertConfiguration& configuration, int argc, char* const* argv, tFindingsCollector& findings);
  // The same for option text, split as every configuration splits it; what the split finds goes
  // to findings too. Takes no configuration lock: for a configuration of the caller's own (the
  // check of a text).
  static void runText(tAssertConfiguration& configuration, const char* text, tFindingsCollector& findings);
};

}  // namespace nTOVAL100
