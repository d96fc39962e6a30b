/*
 * Reads a trace configuration, given as an argument vector, into an ordered list of option
 * records, an edited copy of the filter and findings about whatever was not taken as written. One
 * pass over the tokens drives a small state machine: a token that starts with two dashes first
 * closes the option before it, then is either recorded at once or left waiting, and the tokens
 * behind it are read according to what is waiting. Filter edits go to a working list held by the
 * options, so the list passed in stays unchanged. Running out of memory for the records or for a
 * filter edit rejects the whole text.
 */
#include "tTraceOptionParser.h"

#include <cstring>

#include "../support/internal/tFindingsCollector.h"
#include "../support/internal/tNumberText.h"
#include "../support/internal/tTextWriter.h"
#include "tFileTraceDestination.h"
#include "tMOXTraceDestination.h"
#include "tSerialTraceDestination.h"
#include "tSystemTraceDestination.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

using tOption = tTraceOptions::tOption;
using tDestinationKind = tTraceOptions::tDestinationKind;
using tQuoted = tConfigFindings::tQuoted;

// Ties an option name to the switch it records and to the filter field it may edit. The name must
// begin with two dashes, because the effect texts skip exactly two characters to get the bare
// field name.
struct tTraceOptionParser::tSwitchOption {
  const char* name;
  tTraceOptions::tSwitch which;
  tTraceFilter::tField field;  // kNoField for switches that are not a filter field
  const char* what;            // what the switch turns on, for the check command
};

namespace {

using tSwitchOption = tTraceOptionParser::tSwitchOption;

// Searched by name while parsing and by switch while reporting. The field column decides what an
// option does besides switching on: "--verbosity" alone also removes the verbosity conditions and
// "--verbosity <5" adds one, while "--mutex" has no field and leaves the filter alone. A new
// switch needs a row here, or reports about it would use the first row's words.
const tSwitchOption kSwitchOptions[] = {
    {"--compname", tTraceOptions::kCompName, tTraceFilter::kCompName, "the component name field"},
    {"--compver", tTraceOptions::kCompVer, tTraceFilter::kCompVer, "the component version field"},
    {"--linenumber", tTraceOptions::kLineNumber, tTraceFilter::kLineNumber, "the line number field"},
    {"--filename", tTraceOptions::kFileName, tTraceFilter::kFileName, "the file name field"},
    {"--threadid", tTraceOptions::kThreadId, tTraceFilter::kThreadId, "the thread id field"},
    {"--verbosity", tTraceOptions::kVerbosity, tTraceFilter::kVerbosity, "the verbosity field"},
    {"--filepath", tTraceOptions::kFilePath, tTraceFilter::kNoField, "the whole path in the file name field"},
    {"--timestamp", tTraceOptions::kTimeStamp, tTraceFilter::kNoField, "the time stamp field"},
    {"--timedelta", tTraceOptions::kTimeDelta, tTraceFilter::kNoField, "the time delta field"},
    {"--mutex", tTraceOptions::kMutex, tTraceFilter::kNoField, "the line lock"},
    {"--indent", tTraceOptions::kIndent, tTraceFilter::kNoField, "block nesting indentation"},
    {"--truncation", tTraceOptions::kTruncation, tTraceFilter::kNoField, "cutting the prefix at the minimum width"},
};

// The second character is read only when the first is a dash, so an empty token is not read past
// its end. A single dash, as in "-5", makes an argument.
bool isOption(const char* token) { return token[0] == '-' && token[1] == '-'; }

// The match is exact and case-sensitive. Null lets the caller go on to the options that are not in
// the table.
const tSwitchOption* findSwitch(const char* token) {
  for (const tSwitchOption& option : kSwitchOptions) {
    if (std::strcmp(token, option.name) == 0) return &option;
  }
  return nullptr;
}

// A record keeps only the switch value, so the name and the wording are looked up again from it.
const tSwitchOption& switchOf(tTraceOptions::tSwitch which) {
  for (const tSwitchOption& option : kSwitchOptions) {
    if (option.which == which) return option;
  }
  return kSwitchOptions[0];  // not reached: every switch but kEnabled has an option
}

const char* destinationName(tDestinationKind kind) {
  switch (kind) {
    case tDestinationKind::kDebugger: return "the debugger destination";
    case tDestinationKind::kFile: return "the file destination";
    case tDestinationKind::kSerial: return "the serial destination";
    case tDestinationKind::kSystemTracer: return "the system tracer destination";
    default: return "no destination";
  }
}

// Parses "a:b" into the two numbers of a kernel token; without ":" the second number is 0.
iSync::tKernelToken parseKernelToken(const char* text) {
  // "12:7" gives 12 and 7, and "12" gives 12 and 0. The split is at the first colon.
  iSync::tKernelToken token{tNumberText::parse(text), 0};
  const char* colon = std::strchr(text, ':');
  if (colon != nullptr) token.second = tNumberText::parse(colon + 1);
  return token;
}

// Says what in the arguments of a destination is not taken as written: the debugger destination
// takes none, the serial destination only baud rates, and the file destination keeps the last of
// several paths.
void reportDestinationArguments(tFindingsCollector& findings, tDestinationKind kind, int argc, char** const argv) {
  // Each path is compared with the one just before it, so the paths a, b, c give two findings: a
  // is replaced by b, then b by c.
  const char* lastPath = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    // The range is a slice of the original vector, in which parse tolerates null entries, so they
    // can turn up here too.
    if (token == nullptr) continue;
    switch (kind) {
      case tDestinationKind::kDebugger:
        findings.finding("%s is ignored: the debugger destination takes no arguments", tQuoted(token).text());
        break;
      case tDestinationKind::kSystemTracer:
        findings.finding("%s is ignored: the system tracer destinations take no arguments", tQuoted(token).text());
        break;
      case tDestinationKind::kSerial:
        if (!tSerialTraceDestination::isBaudRateText(token)) {
          findings.finding("%s is ignored: not a baud rate of the serial destination "
                           "(115200, 57600, 38400, 19200, 9600, 4800, 2400, 2000, 1800, 1200)",
                           tQuoted(token).text());
        }
        break;
      case tDestinationKind::kFile:
        // These two words are not paths, so they neither replace an earlier path nor count as one.
        // The break leaves the switch and the loop goes on.
        if (std::strcmp(token, "overwrite") == 0 || std::strcmp(token, "append") == 0) break;
        if (lastPath != nullptr) {
          findings.finding("the trace file path %s is replaced by the later path %s", tQuoted(lastPath).text(),
                           tQuoted(token).text());
        }
        lastPath = token;
        break;
      default: findings.finding("%s is ignored: no destination takes it", tQuoted(token).text()); break;
    }
  }
}

// A record of kind with every other field empty.
tOption record(tOption::tKind kind) {
  // Value initialization leaves text null. That null is how a "--filter" or "--destination" record
  // without an argument is told from one with an argument.
  tOption option{};
  option.kind = kind;
  return option;
}

}  // namespace

// Findings and options are held by reference and argv by pointer, so the parser must not outlive
// the call that made it. The filter may be null; filter edits are then skipped, though their
// options are still recorded.
tTraceOptionParser::tTraceOptionParser(char** const argv, const tTraceFilter* filter, tFindingsCollector& findings,
                                       tTraceOptions& options)
    : _argv(argv), _filter(filter), _findings(findings), _options(options) {}

// The records are filled with pointers into argv, both for single texts and for the argument slice
// of a destination, so argv matters beyond the loop that reads it.
void tTraceOptionParser::parse(int argc, char** const argv, const tTraceFilter* filter, tFindingsCollector& findings,
                               tTraceOptions& options) {
  if (argv == nullptr || argc <= 0) return;
  // Room for argc records is enough, since no option yields more records than the tokens it uses:
  // "--destination file a.txt" is three tokens and two records.
  if (!options.reserve(argc)) {
    findings.finding("the text is not applied: memory ran out while its options were read");
    options.reject();
    return;
  }
  // Parts the grammar calls without a collector (a destination naming itself) report into this run.
  const tFindingsCollector::tGather gather(findings);
  tTraceOptionParser parser(argv, filter, findings, options);
  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    // A skipped null still counts in i, so positions remain indexes into argv, which the
    // destination slice relies on.
    if (token == nullptr) continue;
    if (isOption(token)) {
      // The option before must be closed first: _option overwrites the waiting state and the
      // pending switch, and a bare option would otherwise lose its meaning.
      parser._endWaiting(i);
      parser._option(token);
    } else {
      parser._argument(i, token);
    }
  }
  // The end of the vector closes the last option just as another option would. This has to come
  // before the failure check below, because closing a bare "--filter" or field switch still edits
  // the filter.
  parser._endWaiting(argc);
  // Null either when nothing edited the filter or when the working list could not be made;
  // _filterEditLost tells the two apart.
  const tTraceFilter* const edited = options.filter();
  if (parser._filterEditLost || (edited != nullptr && edited->anEditFailed())) {
    // All or nothing: switches applied beside a filter that lacks what the same text asked of it
    // would trace what nobody asked for.
    findings.finding("memory ran out while the filter was edited: nothing of this text is applied");
    options.reject();
  }
}

// Makes the working list at the first edit and returns the same one afterwards, so the edits of
// one text build on each other in the order written. Returns null when there is no filter or the
// extension could not be allocated; callers then skip their edit.
tTraceFilter* tTraceOptionParser::_editFilter() {
  tTraceFilter*& working = _options.editedFilter();
  // An extension: edits that only add conditions cost what they add, however long the list is.
  if (working == nullptr && _filter != nullptr) working = tTraceFilter::extensionOf(*_filter);
  // With a filter given, a list still missing after the attempt means the allocation failed. The
  // flag is never cleared, so parse rejects the text even if a later edit gets its list.
  if (working == nullptr && _filter != nullptr) _filterEditLost = true;
  return working;
}

void tTraceOptionParser::_add(const tOption& option) { _say(_options.add(option)); }

// Gives the waiting option its meaning without an argument. An option that already got its single
// argument has reset the state, so nothing happens for it here. The position is the index just
// past the last argument and matters only to a destination.
void tTraceOptionParser::_endWaiting(int position) {
  switch (_waiting) {
    case tWaiting::kSwitchArgument: {
      tOption option = record(tOption::kSwitch);
      option.which = _pendingSwitch->which;
      option.form = tOption::kBare;
      option.value = 1;
      // A bare field switch shows the field and drops its conditions: with "verbosity<5 &&
      // linenumber>3" in the filter, "--verbosity" leaves only the line number condition.
      if (_pendingSwitch->field != tTraceFilter::kNoField) {
        if (tTraceFilter* filter = _editFilter()) filter->removeField(_pendingSwitch->field);
      }
      _add(option);
      break;
    }
    case tWaiting::kWidth:
      _findings.finding("--prefixwidth without a number: the minimum prefix width is left unchanged");
      break;
    case tWaiting::kFilter:
      // The record added next has a null text, unlike an empty expression, which is reported as
      // changing nothing.
      if (tTraceFilter* filter = _editFilter()) filter->clear();
      _add(record(tOption::kFilter));
      break;
    case tWaiting::kDestinationName: {
      tOption option = record(tOption::kDestination);
      option.destination = &tMOXTraceDestination::getInstance();
      option.destinationKind = tDestinationKind::kDebugger;
      // Remembered so that arguments behind a later, unknown destination name still reach this
      // one.
      _selected = option.destination;
      _selectedKind = option.destinationKind;
      _add(option);
      break;
    }
    case tWaiting::kDestinationArguments:
      // For "--destination file a.txt --on" the arguments start at index 2 and the position is 3,
      // which makes a slice of one. With no arguments the two are equal and nothing is recorded.
      if (position > _argumentsStart) {
        const int argc = position - _argumentsStart;
        char** const argv = _argv + _argumentsStart;
        // The kind is overridden when there is no taker, because _takerKind may still name a file
        // or serial destination that could not be made. As kNone, each non-null token is reported
        // as ignored.
        reportDestinationArguments(_findings, _argumentTaker != nullptr ? _takerKind : tDestinationKind::kNone, argc,
                                   argv);
        if (_argumentTaker != nullptr) {
          tOption option = record(tOption::kDestinationArguments);
          option.destination = _argumentTaker;
          option.destinationKind = _takerKind;
          option.argc = argc;
          option.argv = argv;
          _add(option);
        }
      }
      break;
    case tWaiting::kToken: _findings.finding("--mutex-kernel-token without a token: ignored"); break;
    default: break;
  }
  _waiting = tWaiting::kNothing;
}

// Runs after _endWaiting, so nothing is waiting on entry. "--on", "--off" and "--calibrate" are
// recorded at once; the other known options wait for the next token. An unknown option leaves
// nothing waiting, so the tokens behind it are handled as strays.
void tTraceOptionParser::_option(const char* token) {
  if (const tSwitchOption* option = findSwitch(token)) {
    _pendingSwitch = option;
    _waiting = tWaiting::kSwitchArgument;
  } else if (std::strcmp(token, "--on") == 0 || std::strcmp(token, "--off") == 0) {
    tOption enabled = record(tOption::kSwitch);
    enabled.which = tTraceOptions::kEnabled;
    enabled.form = tOption::kBare;
    // The fourth character tells the two apart: 'n' in "--on", 'f' in "--off".
    enabled.value = token[3] == 'n' ? 1 : 0;
    _add(enabled);
  } else if (std::strcmp(token, "--prefixwidth") == 0) {
    _waiting = tWaiting::kWidth;
  } else if (std::strcmp(token, "--filter") == 0) {
    _waiting = tWaiting::kFilter;
  } else if (std::strcmp(token, "--filterhex") == 0) {
    // A condition that inquire could not write as an expression.
    _waiting = tWaiting::kEncodedCondition;
  } else if (std::strcmp(token, "--destination") == 0) {
    _waiting = tWaiting::kDestinationName;
  } else if (std::strcmp(token, "--calibrate") == 0) {
    // Stays set for the rest of the run, so stray arguments are recorded as unread overheads even
    // when other options stand in between.
    _calibrateSeen = true;
    _add(record(tOption::kCalibrate));
  } else if (std::strcmp(token, "--mutex-kernel-token") == 0) {
    _waiting = tWaiting::kToken;
  } else {
    _findings.finding("unknown option %s is ignored", tQuoted(token).text());
  }
}

// Options with a single argument leave the switch by break and reset the state at the end, which
// makes a second token a stray. The destination cases return early instead, because their state
// must survive until the next option.
void tTraceOptionParser::_argument(int position, const char* token) {
  switch (_waiting) {
    case tWaiting::kSwitchArgument: {
      tOption option = record(tOption::kSwitch);
      option.which = _pendingSwitch->which;
      option.text = token;
      option.value = 1;
      if (std::strcmp(token, "on") == 0 || std::strcmp(token, "off") == 0) {
        option.form = tOption::kOnOff;
        option.value = token[1] == 'n' ? 1 : 0;
        _add(option);
      } else if (_pendingSwitch->field != tTraceFilter::kNoField) {
        option.form = tOption::kCondition;
        // Recorded before the filter is edited, so the effect is reported ahead of any finding
        // about the condition text.
        _add(option);
        if (tTraceFilter* filter = _editFilter())
          filter->addCondition(tTraceFilter::kAnd, _pendingSwitch->field, token, _findings);
      } else {
        // The value set above stays 1, so "--mutex maybe" still switches the lock on. The finding
        // below says so, which is why _add is not used.
        option.form = tOption::kNotOnOff;
        _options.add(option);
        _findings.finding("%s %s: neither \"on\" nor \"off\"; %s is switched on and %s is ignored",
                          _pendingSwitch->name, tQuoted(token).text(), _pendingSwitch->what, tQuoted(token).text());
      }
      break;
    }
    case tWaiting::kWidth: {
      // Only a token that begins with a digit (after blanks, which the number parser skips) is
      // a number; anything else leaves the width.
      const char* digits = token;
      while (*digits == ' ' || (*digits >= 9 && *digits <= 13)) ++digits;
      if (*digits >= '0' && *digits <= '9') {
        const char* end = nullptr;
        tOption option = record(tOption::kWidth);
        option.text = token;
        option.value = tNumberText::parse(token, &end);
        // "12abc" is recorded as 12 with a finding that names "abc", while "12" leaves no rest and
        // is reported as a plain effect.
        if (end != nullptr && *end != '\0') {
          _options.add(option);
          _findings.finding("--prefixwidth %s: read as %lu, %s is ignored", tQuoted(token).text(),
                            static_cast<unsigned long>(option.value), tQuoted(end).text());
        } else {
          _add(option);
        }
      } else {
        _findings.finding("--prefixwidth %s: not a number; the minimum prefix width is left unchanged",
                          tQuoted(token).text());
      }
      break;
    }
    case tWaiting::kFilter: {
      tOption option = record(tOption::kFilter);
      option.text = token;
      _add(option);
      // Repeated options accumulate in the working list: an expression that begins with "&&" or
      // "||" extends what earlier options of the same text left there.
      if (tTraceFilter* filter = _editFilter()) filter->applyExpression(token, _findings);
      break;
    }
    case tWaiting::kEncodedCondition: {
      tOption option = record(tOption::kEncodedCondition);
      option.text = token;
      _add(option);
      if (tTraceFilter* filter = _editFilter()) filter->addEncodedCondition(token, _findings);
      break;
    }
    case tWaiting::kDestinationName:
      _destinationName(position, token);
      return;  // the arguments of the destination follow
    case tWaiting::kToken: {
      tOption option = record(tOption::kKernelToken);
      option.text = token;
      option.kernelToken = parseKernelToken(token);
      // The number is still used: "7" is recorded as 7 and 0, and the finding replaces the usual
      // effect.
      if (std::strchr(token, ':') == nullptr) {
        _options.add(option);
        _findings.finding("--mutex-kernel-token %s: no \":\"; the second number is 0", tQuoted(token).text());
      } else {
        _add(option);
      }
      break;
    }
    case tWaiting::kDestinationArguments: return;  // taken when the arguments end
    default:
      if (_calibrateSeen) {
        // The overheads a configuration text lists after "--calibrate" are measured again,
        // not read: a saved text holds them, so they are not worth a finding.
        tOption option = record(tOption::kUnreadOverhead);
        option.text = token;
        _add(option);
      } else {
        _findings.finding("%s is ignored: no option takes it", tQuoted(token).text());
      }
      return;
  }
  _waiting = tWaiting::kNothing;
}

// The pointer and the kind together tell three outcomes apart: both set means selected, a kind
// without a pointer means the destination could not be made, and neither means the name is not one
// of those tested. Only the first outcome changes the selection.
void tTraceOptionParser::_destinationName(int position, const char* token) {
  iTraceDestination* named = nullptr;
  tDestinationKind kind = tDestinationKind::kNone;
  if (std::strcmp(token, "mox") == 0) {
    named = &tMOXTraceDestination::getInstance();
    kind = tDestinationKind::kDebugger;
  } else if (std::strcmp(token, "file") == 0) {
    // Unlike the debugger and system tracer instances, which are references, the file and serial
    // instances come as pointers that are checked for null below.
    named = tFileTraceDestination::getInstance();
    kind = tDestinationKind::kFile;
  } else if (std::strcmp(token, "serial") == 0) {
    named = tSerialTraceDestination::getInstance();
    kind = tDestinationKind::kSerial;
  } else if (tSystemTraceDestination::tTracer tracer; tSystemTraceDestination::tracerNamed(token, &tracer)) {
    named = &tSystemTraceDestination::getInstance(tracer);
    kind = tDestinationKind::kSystemTracer;
  }
  const bool known = kind != tDestinationKind::kNone;
  if (named != nullptr) {
    tOption option = record(tOption::kDestination);
    option.text = token;
    option.destination = named;
    option.destinationKind = kind;
    _selected = named;
    _selectedKind = kind;
    _add(option);
  } else if (known) {
    _findings.finding("--destination %s: %s could not be made (out of memory); nothing is selected", token,
                      destinationName(kind));
  } else if (std::strcmp(token, "ctf") == 0) {
    // The buffer destination's own configuration text: it belongs to its caller and cannot be
    // selected by name, so a saved configuration keeps the current one.
    tOption option = record(tOption::kUnselectableBuffer);
    option.text = token;
    _add(option);
  } else {
    _findings.finding("--destination %s: no such destination (mox, file, serial); %s", tQuoted(token).text(),
                      _selected != nullptr ? "the destination selected before stays selected" : "nothing is selected");
  }
  // Arguments after an unknown name go to the destination an earlier option selected; after a
  // destination that could not be made they are dropped.
  _argumentTaker = known ? named : _selected;
  // Kept in step with the taker. After "--destination file --destination foo x.txt" both still
  // describe the file destination, so x.txt is checked and recorded as its argument.
  _takerKind = known ? kind : _selectedKind;
  // May equal argc when the name is the last token; _endWaiting then finds no arguments.
  _argumentsStart = position + 1;
  _waiting = tWaiting::kDestinationArguments;
}

// Words the effect from the record alone. The early return saves the quoting and formatting when
// nobody wants effects.
void tTraceOptionParser::_say(const tOption& option) {
  if (!_findings.effectsWanted()) return;
  switch (option.kind) {
    case tOption::kSwitch: {
      // Must come before switchOf, which has no row for this switch and would fall back to the
      // first one.
      if (option.which == tTraceOptions::kEnabled) {
        _findings.effect("%s: the trace is %s", option.value != 0 ? "--on" : "--off",
                         option.value != 0 ? "enabled" : "disabled");
        break;
      }
      const tSwitchOption& s = switchOf(option.which);
      if (option.form == tOption::kOnOff) {
        _findings.effect("%s %s: %s %s", s.name, option.text, s.what, option.text);
      } else if (option.form == tOption::kCondition) {
        // Skipping the two dashes turns "--verbosity" with the argument "<5" into the condition
        // verbosity<5.
        _findings.effect("%s %s: %s on; the condition %s%s is added to the filter with \"&&\"", s.name,
                         tQuoted(option.text).text(), s.what, s.name + 2, option.text);
      } else if (s.field != tTraceFilter::kNoField) {
        _findings.effect("%s: %s on; every condition on %s is removed from the filter", s.name, s.what, s.name + 2);
      } else {
        _findings.effect("%s: %s on", s.name, s.what);
      }
      break;
    }
    case tOption::kWidth:
      _findings.effect("--prefixwidth %s: the minimum prefix width is %lu", option.text,
                       static_cast<unsigned long>(option.value));
      break;
    case tOption::kFilter: {
      if (option.text == nullptr) {
        _findings.effect("--filter without an expression: the filter is emptied (every line passes)");
        break;
      }
      const char* p = option.text;
      while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
      // Looks past leading blanks at the first two characters: " && x" extends the filter and "a
      // && b" replaces it. The second character is read only when the first matched, so an empty
      // expression stops at its terminator.
      const bool extends = (p[0] == '&' && p[1] == '&') || (p[0] == '|' && p[1] == '|');
      _findings.effect("--filter %s: %s", tQuoted(option.text).text(),
                       *p == '\0' ? "an empty expression changes nothing"
                       : extends  ? "extends the filter"
                                  : "replaces the filter");
      break;
    }
    case tOption::kDestination:
      if (option.text == nullptr) {
        _findings.effect("--destination without a name: selects the debugger destination");
      } else {
        _findings.effect("--destination %s: selects %s", option.text, destinationName(option.destinationKind));
      }
      break;
    case tOption::kUnselectableBuffer:
      _findings.effect("--destination ctf: the buffer destination is not selected by name; nothing is selected");
      break;
    case tOption::kDestinationArguments: {
      if (option.destinationKind == tDestinationKind::kNone) break;
      char list[tConfigFindings::kMaxText / 2];
      tTextWriter writer(list, sizeof list);
      for (int i = 0; i < option.argc; ++i) {
        if (option.argv[i] == nullptr) continue;
        // Testing what was written, not the index, avoids a leading space when null entries come
        // first.
        if (writer.length() > 0) writer.appendLiteral(" ");
        writer.append(tQuoted(option.argv[i]).text());
      }
      _findings.effect("%s is handed %s", destinationName(option.destinationKind), list);
      break;
    }
    case tOption::kKernelToken:
      _findings.effect("--mutex-kernel-token %s: the line lock's kernel token is %lu:%lu", option.text,
                       static_cast<unsigned long>(option.kernelToken.first),
                       static_cast<unsigned long>(option.kernelToken.second));
      break;
    case tOption::kCalibrate: _findings.effect("--calibrate: the time delta overheads are measured again"); break;
    case tOption::kUnreadOverhead:
      _findings.effect("%s is not read: calibration measures the overheads", tQuoted(option.text).text());
      break;
    // Silent here, so what is said about such a condition comes from the filter's own findings
    // when it is added.
    case tOption::kEncodedCondition: break;
  }
}

}  // namespace nTOVAL100
