// The trace's configuration: the option grammar, the configuration text, saved configurations,
// destination switching with its fallbacks, and the named lock behind the mutex switch.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../config/configurationApi.h"
#include "../config/tInquireWriter.h"
#include "../config/tOptionTokens.h"
#include "../config/tReaderEpochs.h"
#include "../platform/moxMemory.h"
#include "iTraceDestination.h"
#include "tFileTraceDestination.h"
#include "tMOXTraceDestination.h"
#include "tNumberText.h"
#include "tSerialTraceDestination.h"
#include "tTrace.h"
#include "../config/tConfigurationGuard.h"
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
};

const tSwitchOption kSwitchOptions[] = {
    {"--compname", kCompName, tTraceFilter::kCompName},
    {"--compver", kCompVer, tTraceFilter::kCompVer},
    {"--linenumber", kLineNumber, tTraceFilter::kLineNumber},
    {"--filename", kFileName, tTraceFilter::kFileName},
    {"--threadid", kThreadId, tTraceFilter::kThreadId},
    {"--verbosity", kVerbosity, tTraceFilter::kVerbosity},
    {"--filepath", kFilePath, tTraceFilter::kNoField},
    {"--timestamp", kTimeStamp, tTraceFilter::kNoField},
    {"--timedelta", kTimeDelta, tTraceFilter::kNoField},
    {"--mutex", kMutex, tTraceFilter::kNoField},
    {"--indent", kIndent, tTraceFilter::kNoField},
    {"--truncation", kTruncation, tTraceFilter::kNoField},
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

// Parses "a:b" into the two numbers of a kernel token; without ":" the second number is 0.
iSync::tKernelToken parseKernelToken(const char* text) {
  iSync::tKernelToken token{tNumberText::parse(text), 0};
  const char* colon = std::strchr(text, ':');
  if (colon != nullptr) token.second = tNumberText::parse(colon + 1);
  return token;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Option grammar

void tTrace::configure(int argc, char** const argv) {
  const tConfigurationGuard guard(!_kernelSide);
  if (argv == nullptr || argc <= 0) return;

  // -1: not named by any option; otherwise the last value named.
  int switches[kSwitchCount];
  for (int& s : switches) s = -1;
  bool widthGiven = false;
  std::uint32_t width = 0;
  bool calibrateAsked = false;
  iTraceDestination* selected = nullptr;
  // Destination that takes the arguments after a destination name (null: they are dropped).
  iTraceDestination* argumentTaker = nullptr;
  int argumentsStart = 0;

  tWaiting waiting = tWaiting::kNothing;
  const tSwitchOption* pendingSwitch = nullptr;
  // Filter edits go to one copy, published whole at the end of the run.
  tTraceFilter* workingFilter = nullptr;

  // The option waiting for an argument found none (another option follows, or the end).
  const auto endWaiting = [&](int position) {
    switch (waiting) {
      case tWaiting::kSwitchArgument:
        switches[pendingSwitch->which] = 1;
        if (pendingSwitch->field != tTraceFilter::kNoField) {
          if (tTraceFilter* filter = _editFilter(workingFilter)) filter->removeField(pendingSwitch->field);
        }
        break;
      case tWaiting::kFilter:
        if (tTraceFilter* filter = _editFilter(workingFilter)) filter->clear();
        break;
      case tWaiting::kDestinationName: selected = &tMOXTraceDestination::getInstance(); break;
      case tWaiting::kDestinationArguments:
        if (argumentTaker != nullptr && position > argumentsStart) {
          argumentTaker->configure(position - argumentsStart, argv + argumentsStart);
        }
        break;
      default: break;
    }
    waiting = tWaiting::kNothing;
  };

  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;

    if (!isOption(token)) {
      switch (waiting) {
        case tWaiting::kSwitchArgument:
          if (std::strcmp(token, "on") == 0) {
            switches[pendingSwitch->which] = 1;
          } else if (std::strcmp(token, "off") == 0) {
            switches[pendingSwitch->which] = 0;
          } else {
            switches[pendingSwitch->which] = 1;
            if (pendingSwitch->field != tTraceFilter::kNoField) {
              if (tTraceFilter* filter = _editFilter(workingFilter)) {
                filter->addCondition(tTraceFilter::kAnd, pendingSwitch->field, token);
              }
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
            width = tNumberText::parse(token);
            widthGiven = true;
          }
          waiting = tWaiting::kNothing;
          break;
        }
        case tWaiting::kFilter:
          if (tTraceFilter* filter = _editFilter(workingFilter)) filter->applyExpression(token);
          waiting = tWaiting::kNothing;
          break;
        case tWaiting::kEncodedCondition:
          if (tTraceFilter* filter = _editFilter(workingFilter)) filter->addEncodedCondition(token);
          waiting = tWaiting::kNothing;
          break;
        case tWaiting::kDestinationName: {
          iTraceDestination* named = nullptr;
          bool known = true;
          if (std::strcmp(token, "mox") == 0) {
            named = &tMOXTraceDestination::getInstance();
          } else if (std::strcmp(token, "file") == 0) {
            named = tFileTraceDestination::getInstance();
          } else if (std::strcmp(token, "serial") == 0) {
            named = tSerialTraceDestination::getInstance();
          } else {
            known = false;
          }
          if (named != nullptr) selected = named;
          // Arguments after an unknown name go to the destination an earlier option selected;
          // after a destination that could not be made they are dropped.
          argumentTaker = known ? named : selected;
          argumentsStart = i + 1;
          waiting = tWaiting::kDestinationArguments;
          break;
        }
        case tWaiting::kToken: {
          const iSync::tKernelToken kernelToken = parseKernelToken(token);
          _kernelToken[0] = kernelToken.first;
          _kernelToken[1] = kernelToken.second;
          if (_kernelSide) {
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
        default: break;  // a stray token, or an argument of the destination (consumed later)
      }
      continue;
    }

    endWaiting(i);

    if (const tSwitchOption* option = findSwitch(token)) {
      pendingSwitch = option;
      waiting = tWaiting::kSwitchArgument;
    } else if (std::strcmp(token, "--on") == 0) {
      switches[kEnabled] = 1;
    } else if (std::strcmp(token, "--off") == 0) {
      switches[kEnabled] = 0;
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
    } else if (std::strcmp(token, "--mutex-kernel-token") == 0) {
      waiting = tWaiting::kToken;
    }
    // Unknown options are ignored.
  }
  endWaiting(argc);
  _publishFilter(workingFilter);

  tRelaxed<std::uint32_t>* const stored[] = {&_enabled,  &_componentName, &_componentVersion, &_lineNumber, &_fileName,
                                   &_filePath, &_timeStamp,     &_timeDelta,        &_verbosity,  &_threadId};
  for (int s = kEnabled; s <= kThreadId; ++s) {
    if (switches[s] >= 0) *stored[s] = static_cast<std::uint32_t>(switches[s]);
  }
  if (switches[kMutex] == 1) enableMutex();
  if (switches[kMutex] == 0) disableMutex();
  if (switches[kIndent] >= 0) _indenting = static_cast<std::uint32_t>(switches[kIndent]);
  if (switches[kTruncation] >= 0) _truncation = static_cast<std::uint32_t>(switches[kTruncation]);
  if (widthGiven) _minPrefixWidth = width;
  if (selected != nullptr) setDestination(*selected);
  if (calibrateAsked) calibrate();
}

void tTrace::configure() {
  const tConfigurationGuard guard(!_kernelSide);
  if (_configVariable == nullptr) return;
  const char* text = std::getenv(_configVariable);
  if (text == nullptr) return;
  tConfigurable::configure(text);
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
  const void* tag = nullptr;
  _savedConfigurations.popAndApply(*this, tag);
}

// ---------------------------------------------------------------------------------------------
// Destination switching

iTraceDestination* tTrace::setDestination(iTraceDestination& destination) {
  // Lines of other threads are not cut by the messages, nor written to a closed destination.
  const tLineLockPin pin(*this);
  iTraceDestination* const old = getDestination();
  put("Switching trace destination to ").put(destination.getDescription()).endl();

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
    } else {
      tMOXTraceDestination& debugger = tMOXTraceDestination::getInstance();
      _destination = &debugger;
      debugger.open();
      put("Trace destination couldn't be opened and previous destination couldn't be restored!").endl();
      put("The trace destination has been changed to MOX print to debugger by default").endl();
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
