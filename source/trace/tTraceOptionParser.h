// The trace's option grammar: turns the tokens of a configuration text into option records
// (tTraceOptions) and findings, and says what each option does, without touching a trace.
#pragma once

#include "../tovaluExport.h"
#include "tTraceOptions.h"

namespace nTOVAL100 {

class tFindingsCollector;
class tTraceFilter;

class TOVALU_API tTraceOptionParser {
 public:
  // Reads argc tokens of argv (null tokens are skipped) into options. Filter edits go to one
  // extension of filter (the trace's published filter; null: none, and filter edits are dropped),
  // which options holds. Findings and, when wanted, effects go to findings.
  static void parse(int argc, char** const argv, const tTraceFilter* filter, tFindingsCollector& findings,
                    tTraceOptions& options);

  // A switch option: its name, the filter field it is, and what it turns on.
  struct tSwitchOption;

 private:
  // What the option before the current token waits for.
  enum class tWaiting {
    kNothing,
    kSwitchArgument,
    kWidth,
    kFilter,
    kEncodedCondition,
    kDestinationName,
    kDestinationArguments,
    kToken
  };

  tTraceOptionParser(char** const argv, const tTraceFilter* filter, tFindingsCollector& findings,
                     tTraceOptions& options);

  // Reads one token that is no option, for the option waiting for it.
  void _argument(int position, const char* token);
  // Reads one option token.
  void _option(const char* token);
  // The option waiting for an argument found none (another option follows, or the end).
  void _endWaiting(int position);
  // The argument of a destination name.
  void _destinationName(int position, const char* token);
  // The extension of the filter that the text edits, made on its first edit (null: the edit is
  // dropped).
  tTraceFilter* _editFilter();
  // Records an option and says what it does, when effects are wanted.
  void _add(const tTraceOptions::tOption& option);
  // Says what an option does.
  void _say(const tTraceOptions::tOption& option);

  char** const _argv;
  const tTraceFilter* const _filter;
  tFindingsCollector& _findings;
  tTraceOptions& _options;
  bool _filterEditLost = false;
  tWaiting _waiting = tWaiting::kNothing;
  const tSwitchOption* _pendingSwitch = nullptr;
  // The last destination selected, and the destination that takes the arguments after a
  // destination name (null: they are dropped), from argumentsStart on.
  iTraceDestination* _selected = nullptr;
  tTraceOptions::tDestinationKind _selectedKind = tTraceOptions::tDestinationKind::kNone;
  iTraceDestination* _argumentTaker = nullptr;
  tTraceOptions::tDestinationKind _takerKind = tTraceOptions::tDestinationKind::kNone;
  int _argumentsStart = 0;
  bool _calibrateSeen = false;
};

}  // namespace nTOVAL100
