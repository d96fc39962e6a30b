// The trace's configuration: the option grammar, the configuration text, saved configurations,
// destination switching with its fallbacks, and the named lock behind the mutex switch.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../config/configurationApi.h"
#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tInquireWriter.h"
#include "../support/internal/tOptionTokens.h"
#include "../support/internal/tReaderEpochs.h"
#include "../platform/moxMemory.h"
#include "iTraceDestination.h"
#include "tFileTraceDestination.h"
#include "tMOXTraceDestination.h"
#include "../support/internal/tNumberText.h"
#include "tSerialTraceDestination.h"
#include "tSystemTraceDestination.h"
#include "tTrace.h"
#include "../support/internal/tConfigurationGuard.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kKernelTrace = "kernel/trace";

// The switches an option can name, in the order they are stored at the end of the tokens.
enum tSwitch {
  kEnabled,
  kCompName,
  kCompVer,
  kLineNumber,
  kFileName,
  kFilePath,
  kTimeStamp,
  kTimeDelta,
  kVerbosity,
  kThreadId,
  kMutex,
  kIndent,
  kTruncation,
  kSwitchCount
};

struct tSwitchOption {
  const char* name;
  tSwitch which;
  tTraceFilter::tField field;  // kNoField for switches that are not a filter field
  const char* what;            // what the switch turns on, for the check command
};

const tSwitchOption kSwitchOptions[] = {
    {"--compname", kCompName, tTraceFilter::kCompName, "the component name field"},
    {"--compver", kCompVer, tTraceFilter::kCompVer, "the component version field"},
    {"--linenumber", kLineNumber, tTraceFilter::kLineNumber, "the line number field"},
    {"--filename", kFileName, tTraceFilter::kFileName, "the file name field"},
    {"--threadid", kThreadId, tTraceFilter::kThreadId, "the thread id field"},
    {"--verbosity", kVerbosity, tTraceFilter::kVerbosity, "the verbosity field"},
    {"--filepath", kFilePath, tTraceFilter::kNoField, "the whole path in the file name field"},
    {"--timestamp", kTimeStamp, tTraceFilter::kNoField, "the time stamp field"},
    {"--timedelta", kTimeDelta, tTraceFilter::kNoField, "the time delta field"},
    {"--mutex", kMutex, tTraceFilter::kNoField, "the line lock"},
    {"--indent", kIndent, tTraceFilter::kNoField, "block nesting indentation"},
    {"--truncation", kTruncation, tTraceFilter::kNoField, "cutting the prefix at the minimum width"},
};

bool isOption(const char* token) { return token[0] == '-' && token[1] == '-'; }

const tSwitchOption* findSwitch(const char* token) {
  for (const tSwitchOption& option : kSwitchOptions) {
    if (std::strcmp(token, option.name) == 0) return &option;
  }
  return nullptr;
}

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

// The destinations a name selects.
enum class tDestinationKind { kNone, kDebugger, kFile, kSerial, kSystemTracer };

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
  iSync::tKernelToken token{tNumberText::parse(text), 0};
  const char* colon = std::strchr(text, ':');
  if (colon != nullptr) token.second = tNumberText::parse(colon + 1);
  return token;
}

using tQuoted = tConfigFindings::tQuoted;

// Says what in the arguments of a destination is not taken as written: the debugger destination
// takes none, the serial destination only baud rates, and the file destination keeps the last of
// several paths.
void reportDestinationArguments(tDestinationKind kind, int argc, char** const argv) {
  const char* lastPath = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;
    switch (kind) {
      case tDestinationKind::kDebugger:
        tConfigFindings::finding("%s is ignored: the debugger destination takes no arguments", tQuoted(token).text());
        break;
      case tDestinationKind::kSystemTracer:
        tConfigFindings::finding("%s is ignored: the system tracer destinations take no arguments",
                                 tQuoted(token).text());
        break;
      case tDestinationKind::kSerial:
        if (!tSerialTraceDestination::isBaudRateText(token)) {
          tConfigFindings::finding(
              "%s is ignored: not a baud rate of the serial destination "
              "(115200, 57600, 38400, 19200, 9600, 4800, 2400, 2000, 1800, 1200)",
              tQuoted(token).text());
        }
        break;
      case tDestinationKind::kFile:
        if (std::strcmp(token, "overwrite") == 0 || std::strcmp(token, "append") == 0) break;
        if (lastPath != nullptr) {
          tConfigFindings::finding("the trace file path %s is replaced by the later path %s", tQuoted(lastPath).text(),
                                   tQuoted(token).text());
        }
        lastPath = token;
        break;
      default:
        tConfigFindings::finding("%s is ignored: no destination takes it", tQuoted(token).text());
        break;
    }
  }
}

// Describes, for the check command, the arguments a destination is handed.
void describeDestinationArguments(tDestinationKind kind, int argc, char** const argv) {
  if (!tConfigFindings::effectsWanted() || kind == tDestinationKind::kNone) return;
  char list[tConfigFindings::kMaxText / 2] = "";
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::size_t used = std::strlen(list);
    std::snprintf(list + used, sizeof list - used, "%s%s", used > 0 ? " " : "", tQuoted(argv[i]).text());
  }
  tConfigFindings::effect("%s is handed %s", destinationName(kind), list);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Option grammar

void tTrace::configure(int argc, char** const argv) {
  const tConfigurationGuard guard(!_kernelSide);
  // A trace that has stopped writes nothing, whatever a late configuration (at exit) asks.
  if (argv == nullptr || argc <= 0 || _stopped.load(std::memory_order_relaxed)) return;
  // The twin's own trace was given its text where the library said what it found in it.
  const tConfigFindings::tSilence silence(_kernelSide);
  const tConfigFindings::tSource source("tTrace::configure", true);
  // A dry run (the check command) changes this object only: nothing is opened, switched or sent.
  const bool dryRun = tConfigFindings::isDryRun();
  const bool describe = tConfigFindings::effectsWanted();

  // -1: not named by any option; otherwise the last value named.
  int switches[kSwitchCount];
  for (int& s : switches) s = -1;
  bool widthGiven = false;
  std::uint32_t width = 0;
  bool calibrateAsked = false;
  iTraceDestination* selected = nullptr;
  tDestinationKind selectedKind = tDestinationKind::kNone;
  // Destination that takes the arguments after a destination name (null: they are dropped).
  iTraceDestination* argumentTaker = nullptr;
  tDestinationKind takerKind = tDestinationKind::kNone;
  int argumentsStart = 0;

  tWaiting waiting = tWaiting::kNothing;
  const tSwitchOption* pendingSwitch = nullptr;
  // Filter edits go to one extension of the published filter, published whole at the end of the
  // run; when one of them cannot be made, the run applies nothing.
  tTraceFilter* workingFilter = nullptr;
  bool filterEditLost = false;
  const auto editFilter = [&]() -> tTraceFilter* {
    tTraceFilter* const filter = _editFilter(workingFilter);
    if (filter == nullptr && getFilter() != nullptr) filterEditLost = true;
    return filter;
  };

  // The option waiting for an argument found none (another option follows, or the end).
  const auto endWaiting = [&](int position) {
    switch (waiting) {
      case tWaiting::kSwitchArgument:
        switches[pendingSwitch->which] = 1;
        if (pendingSwitch->field != tTraceFilter::kNoField) {
          if (tTraceFilter* filter = editFilter()) filter->removeField(pendingSwitch->field);
          if (describe) {
            tConfigFindings::effect("%s: %s on; every condition on %s is removed from the filter", pendingSwitch->name,
                                    pendingSwitch->what, pendingSwitch->name + 2);
          }
        } else if (describe) {
          tConfigFindings::effect("%s: %s on", pendingSwitch->name, pendingSwitch->what);
        }
        break;
      case tWaiting::kWidth:
        tConfigFindings::finding("--prefixwidth without a number: the minimum prefix width is left unchanged");
        break;
      case tWaiting::kFilter:
        if (tTraceFilter* filter = editFilter()) filter->clear();
        if (describe) tConfigFindings::effect("--filter without an expression: the filter is emptied (every line passes)");
        break;
      case tWaiting::kDestinationName:
        selected = &tMOXTraceDestination::getInstance();
        selectedKind = tDestinationKind::kDebugger;
        if (describe) tConfigFindings::effect("--destination without a name: selects the debugger destination");
        break;
      case tWaiting::kDestinationArguments:
        if (position > argumentsStart) {
          reportDestinationArguments(argumentTaker != nullptr ? takerKind : tDestinationKind::kNone,
                                     position - argumentsStart, argv + argumentsStart);
          if (argumentTaker != nullptr) {
            describeDestinationArguments(takerKind, position - argumentsStart, argv + argumentsStart);
            if (!dryRun) argumentTaker->configure(position - argumentsStart, argv + argumentsStart);
          }
        }
        break;
      case tWaiting::kToken:
        tConfigFindings::finding("--mutex-kernel-token without a token: ignored");
        break;
      default: break;
    }
    waiting = tWaiting::kNothing;
  };

  bool calibrateSeen = false;
  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;

    if (!isOption(token)) {
      switch (waiting) {
        case tWaiting::kSwitchArgument:
          if (std::strcmp(token, "on") == 0 || std::strcmp(token, "off") == 0) {
            const bool on = token[1] == 'n';
            switches[pendingSwitch->which] = on ? 1 : 0;
            if (describe) tConfigFindings::effect("%s %s: %s %s", pendingSwitch->name, token, pendingSwitch->what, token);
          } else {
            switches[pendingSwitch->which] = 1;
            if (pendingSwitch->field != tTraceFilter::kNoField) {
              if (describe) {
                tConfigFindings::effect("%s %s: %s on; the condition %s%s is added to the filter with \"&&\"",
                                        pendingSwitch->name, tQuoted(token).text(), pendingSwitch->what,
                                        pendingSwitch->name + 2, token);
              }
              if (tTraceFilter* filter = editFilter()) {
                filter->addCondition(tTraceFilter::kAnd, pendingSwitch->field, token);
              }
            } else {
              tConfigFindings::finding("%s %s: neither \"on\" nor \"off\"; %s is switched on and %s is ignored",
                                       pendingSwitch->name, tQuoted(token).text(), pendingSwitch->what,
                                       tQuoted(token).text());
            }
          }
          waiting = tWaiting::kNothing;
          break;
        case tWaiting::kWidth: {
          // Only a token that begins with a digit (after blanks, which the number parser skips) is
          // a number; anything else leaves the width.
          const char* digits = token;
          while (*digits == ' ' || (*digits >= 9 && *digits <= 13)) ++digits;
          if (*digits >= '0' && *digits <= '9') {
            const char* end = nullptr;
            width = tNumberText::parse(token, &end);
            widthGiven = true;
            if (end != nullptr && *end != '\0') {
              tConfigFindings::finding("--prefixwidth %s: read as %lu, %s is ignored", tQuoted(token).text(),
                                       static_cast<unsigned long>(width), tQuoted(end).text());
            } else if (describe) {
              tConfigFindings::effect("--prefixwidth %s: the minimum prefix width is %lu", token,
                                      static_cast<unsigned long>(width));
            }
          } else {
            tConfigFindings::finding("--prefixwidth %s: not a number; the minimum prefix width is left unchanged",
                                     tQuoted(token).text());
          }
          waiting = tWaiting::kNothing;
          break;
        }
        case tWaiting::kFilter:
          if (describe) {
            const char* p = token;
            while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
            const bool extends = (p[0] == '&' && p[1] == '&') || (p[0] == '|' && p[1] == '|');
            tConfigFindings::effect("--filter %s: %s", tQuoted(token).text(),
                                    *p == '\0' ? "an empty expression changes nothing"
                                    : extends  ? "extends the filter"
                                               : "replaces the filter");
          }
          if (tTraceFilter* filter = editFilter()) filter->applyExpression(token);
          waiting = tWaiting::kNothing;
          break;
        case tWaiting::kEncodedCondition:
          if (tTraceFilter* filter = editFilter()) filter->addEncodedCondition(token);
          waiting = tWaiting::kNothing;
          break;
        case tWaiting::kDestinationName: {
          iTraceDestination* named = nullptr;
          tDestinationKind kind = tDestinationKind::kNone;
          if (std::strcmp(token, "mox") == 0) {
            named = &tMOXTraceDestination::getInstance();
            kind = tDestinationKind::kDebugger;
          } else if (std::strcmp(token, "file") == 0) {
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
            selected = named;
            selectedKind = kind;
            if (describe) tConfigFindings::effect("--destination %s: selects %s", token, destinationName(kind));
          } else if (known) {
            tConfigFindings::finding("--destination %s: %s could not be made (out of memory); nothing is selected",
                                     token, destinationName(kind));
          } else if (std::strcmp(token, "ctf") == 0) {
            // The buffer destination's own configuration text: it belongs to its caller and
            // cannot be selected by name, so a saved configuration keeps the current one.
            if (describe) tConfigFindings::effect("--destination ctf: the buffer destination is not selected by name; nothing is selected");
          } else {
            tConfigFindings::finding("--destination %s: no such destination (mox, file, serial); %s", tQuoted(token).text(),
                                     selected != nullptr ? "the destination selected before stays selected"
                                                         : "nothing is selected");
          }
          // Arguments after an unknown name go to the destination an earlier option selected;
          // after a destination that could not be made they are dropped.
          argumentTaker = known ? named : selected;
          takerKind = known ? kind : selectedKind;
          argumentsStart = i + 1;
          waiting = tWaiting::kDestinationArguments;
          break;
        }
        case tWaiting::kToken: {
          const iSync::tKernelToken kernelToken = parseKernelToken(token);
          if (std::strchr(token, ':') == nullptr) {
            tConfigFindings::finding("--mutex-kernel-token %s: no \":\"; the second number is 0", tQuoted(token).text());
          } else if (describe) {
            tConfigFindings::effect("--mutex-kernel-token %s: the line lock's kernel token is %lu:%lu", token,
                                    static_cast<unsigned long>(kernelToken.first),
                                    static_cast<unsigned long>(kernelToken.second));
          }
          _kernelToken[0] = kernelToken.first;
          _kernelToken[1] = kernelToken.second;
          if (_kernelSide && !dryRun) {
            // The kernel side shares the user side's lock through the token it is sent.
            iSync* lock = syncOpenByKernelToken(kernelToken, nullptr);
            if (lock != nullptr) {
              if (lock == _mutex.load(std::memory_order_acquire)) {
                syncClose(lock, nullptr);
              } else {
                syncClose(_mutex.exchange(lock), nullptr);
              }
            }
          }
          waiting = tWaiting::kNothing;
          break;
        }
        case tWaiting::kDestinationArguments: break;  // consumed when the arguments end
        default:
          if (calibrateSeen) {
            // The overheads a configuration text lists after "--calibrate" are measured again,
            // not read: a saved text holds them, so they are not worth a finding.
            if (describe) tConfigFindings::effect("%s is not read: calibration measures the overheads", tQuoted(token).text());
          } else {
            tConfigFindings::finding("%s is ignored: no option takes it", tQuoted(token).text());
          }
          break;
      }
      continue;
    }

    endWaiting(i);

    if (const tSwitchOption* option = findSwitch(token)) {
      pendingSwitch = option;
      waiting = tWaiting::kSwitchArgument;
    } else if (std::strcmp(token, "--on") == 0 || std::strcmp(token, "--off") == 0) {
      switches[kEnabled] = token[3] == 'n' ? 1 : 0;
      if (describe) tConfigFindings::effect("%s: the trace is %s", token, token[3] == 'n' ? "enabled" : "disabled");
    } else if (std::strcmp(token, "--prefixwidth") == 0) {
      waiting = tWaiting::kWidth;
    } else if (std::strcmp(token, "--filter") == 0) {
      waiting = tWaiting::kFilter;
    } else if (std::strcmp(token, "--filterhex") == 0) {
      // A condition that inquire could not write as an expression.
      waiting = tWaiting::kEncodedCondition;
    } else if (std::strcmp(token, "--destination") == 0) {
      waiting = tWaiting::kDestinationName;
    } else if (std::strcmp(token, "--calibrate") == 0) {
      calibrateAsked = true;
      calibrateSeen = true;
      if (describe) tConfigFindings::effect("--calibrate: the time delta overheads are measured again");
    } else if (std::strcmp(token, "--mutex-kernel-token") == 0) {
      waiting = tWaiting::kToken;
    } else {
      tConfigFindings::finding("unknown option %s is ignored", tQuoted(token).text());
    }
  }
  endWaiting(argc);
  if (filterEditLost || (workingFilter != nullptr && workingFilter->anEditFailed())) {
    // All or nothing: switches applied beside a filter that lacks what the same text asked of it
    // would trace what nobody asked for.
    tTraceFilter::discard(workingFilter);
    tConfigFindings::finding("memory ran out while the filter was edited: nothing of this text is applied");
    return;
  }
  _publishFilter(workingFilter);

  tRelaxed<std::uint32_t>* const stored[] = {&_enabled,  &_componentName, &_componentVersion, &_lineNumber, &_fileName,
                                   &_filePath, &_timeStamp,     &_timeDelta,        &_verbosity,  &_threadId};
  for (int s = kEnabled; s <= kThreadId; ++s) {
    if (switches[s] >= 0) *stored[s] = static_cast<std::uint32_t>(switches[s]);
  }
  if (dryRun) {
    // The lock is neither opened nor announced to the twin; the switch is only recorded.
    if (switches[kMutex] >= 0) _setMutexSwitch(static_cast<std::uint32_t>(switches[kMutex]));
  } else {
    if (switches[kMutex] == 1) enableMutex();
    if (switches[kMutex] == 0) disableMutex();
  }
  if (switches[kIndent] >= 0) _indenting = static_cast<std::uint32_t>(switches[kIndent]);
  if (switches[kTruncation] >= 0) _truncation = static_cast<std::uint32_t>(switches[kTruncation]);
  if (widthGiven) _minPrefixWidth = width;
  if (selected != nullptr && !dryRun) setDestination(*selected);
  if (calibrateAsked && !dryRun) calibrate();
}

void tTrace::configure() {
  const tConfigurationGuard guard(!_kernelSide);
  if (_configVariable == nullptr) return;
  const char* text = std::getenv(_configVariable);
  if (text == nullptr) return;
  {
    const tConfigFindings::tSource source(_configVariable);
    tConfigurable::configure(text);
  }
  if (_kernelSide) return;
  const unsigned long handle = acquireInstance(kKernelTrace);
  if (handle == 0) return;
  nTOVAL100::configure(handle, text);
  releaseInstance(handle);
}

// ---------------------------------------------------------------------------------------------
// Configuration text and saved configurations

void tTrace::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  const tConfigurationGuard guard(!_kernelSide);
  tInquireWriter writer(buffer, size);
  writer.append(_enabled != 0 ? "--on" : "--off");

  unsigned int destinationNeeded = 0;
  getDestination()->inquire(writer.tail(), writer.room(), &destinationNeeded);
  writer.commit(destinationNeeded > 0 ? destinationNeeded - 1 : 0);

  const struct {
    const char* name;
    std::uint32_t value;
  } switches[] = {{" --compname", _componentName}, {" --compver", _componentVersion}, {" --linenumber", _lineNumber},
                  {" --filename", _fileName},      {" --filepath", _filePath},        {" --threadid", _threadId},
                  {" --timestamp", _timeStamp},    {" --timedelta", _timeDelta},      {" --verbosity", _verbosity},
                  {" --indent", _indenting},       {" --truncation", _truncation}};
  for (const auto& s : switches) {
    writer.append(s.name);
    writer.append(s.value != 0 ? " on" : " off");
  }
  writer.append(" --prefixwidth ");
  writer.appendDecimal(_minPrefixWidth);
  {
    // Inquire may run beside a configuration on another thread.
    const tReaderEpochs::tGuard reading;
    if (const tTraceFilter* filter = reading.read(_filter)) filter->appendText(writer);
  }
  writer.append(_mutexEnabled != 0 ? " --mutex on" : " --mutex off");
  writer.append(" --calibrate");
  for (std::uint64_t overhead : {std::uint64_t{_entryOverhead}, std::uint64_t{_exitOverhead},
                                 std::uint64_t{_plainOverhead}}) {
    writer.append(" ");
    writer.appendDecimal(overhead);
  }
  writer.finish(needed);
}

void tTrace::pushConfiguration() {
  const tConfigurationGuard guard(!_kernelSide);
  _savedConfigurations.pushInquired(*this);
}

void tTrace::popConfiguration() {
  const tConfigurationGuard guard(!_kernelSide);
  const tConfigFindings::tSource source("tTrace::popConfiguration", true);
  const void* tag = nullptr;
  _savedConfigurations.popAndApply(*this, tag);
}

// ---------------------------------------------------------------------------------------------
// Destination switching

iTraceDestination* tTrace::setDestination(iTraceDestination& destination) {
  // Lines of other threads are not cut by the messages, nor written to a closed destination.
  const tLineLockPin pin(*this);
  // Whatever the call switches away from (the old destination, or the new one that did not
  // open) is no longer used by any line once it returns: its owner may delete it.
  struct tSwitchedAway {
    ~tSwitchedAway() { tReaderEpochs::waitForReaders(); }
  } const switchedAway;
  const tConfigFindings::tSource source("tTrace::setDestination", true);
  iTraceDestination* const old = getDestination();
  put("Switching trace destination to ").put(destination.getDescription()).endl();
  tConfigFindings::message(false, "Switching trace destination to %s", destination.getDescription());

  unsigned int needed = 0;
  old->inquire(nullptr, 0, &needed);
  char* text = needed > 0 ? static_cast<char*>(_memNewUsingCRT(needed, 0, nullptr)) : nullptr;
  if (text != nullptr) old->inquire(text, needed, nullptr);
  old->close();

  _destination = &destination;
  if (destination.open() != 0) {
    _memDelete(text);
    return old;
  }

  {
    // The old destination is brought back from its own configuration text.
    tOptionTokens tokens(text != nullptr ? text : "");
    _destination = old;
    old->configure(tokens.count(), tokens.vector());
    if (old->open() != 0) {
      put("Trace destination couldn't be opened!").endl();
      put("Trace destination remains unchanged.").endl();
      tConfigFindings::message(true, "Trace destination couldn't be opened! Trace destination remains unchanged.");
    } else {
      tMOXTraceDestination& debugger = tMOXTraceDestination::getInstance();
      _destination = &debugger;
      debugger.open();
      put("Trace destination couldn't be opened and previous destination couldn't be restored!").endl();
      put("The trace destination has been changed to MOX print to debugger by default").endl();
      tConfigFindings::message(true, "Trace destination couldn't be opened and previous destination couldn't be "
                                     "restored! The trace destination has been changed to MOX print to debugger by "
                                     "default");
    }
  }
  _memDelete(text);
  return old;
}

// ---------------------------------------------------------------------------------------------
// The named lock

void tTrace::enableMutex() {
  if (_mutex.load(std::memory_order_acquire) == nullptr) {
    iSync* const lock = syncOpen(iSync::tParam{1, iSync::kKindNamed, kMutexName}, nullptr);
    _mutex.store(lock, std::memory_order_release);
    if (lock != nullptr) {
      iSync::tKernelToken token{0, 0};
      lock->getKernelToken(&token, 0, 0);
      _kernelToken[0] = token.first;
      _kernelToken[1] = token.second;
      if (!_kernelSide) {
        const unsigned long handle = acquireInstance(kKernelTrace);
        if (handle != 0) {
          char text[64];
          // Unsigned decimal: the same text as "%ld" for every token below 2^31, and no negative
          // numbers (which the number parser cannot read) where long is 32 bits.
          std::snprintf(text, sizeof text, "--mutex-kernel-token %lu:%lu", static_cast<unsigned long>(token.first),
                        static_cast<unsigned long>(token.second));
          nTOVAL100::configure(handle, text);
          releaseInstance(handle);
        }
      }
    }
  }
  _setMutexSwitch(1);
}

void tTrace::disableMutex() { _setMutexSwitch(0); }

}  // namespace nTOVAL100
