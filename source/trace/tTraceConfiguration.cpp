// The trace's configuration: option text read (tTraceOptionParser) and applied (tTraceOptions),
// the configuration text, saved configurations, destination switching with its fallbacks, and the
// named lock behind the mutex switch.
#include <cstdlib>

#include "../config/configurationApi.h"
#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tFindingsCollector.h"
#include "../support/internal/tTextWriter.h"
#include "../support/internal/tOptionTokens.h"
#include "../support/internal/tReaderEpochs.h"
#include "../platform/moxMemory.h"
#include "iTraceDestination.h"
#include "tMOXTraceDestination.h"
#include "tTrace.h"
#include "../support/internal/tConfigurationGuard.h"
#include "tTraceFilter.h"
#include "tTraceOptionParser.h"
#include "tTraceOptions.h"

namespace nTOVAL100 {

namespace {

// The name under which the kernel side's trace is acquired. configure() and enableMutex() forward
// text to it through a handle, which must be released again when it is not 0.
constexpr const char* kKernelTrace = "kernel/trace";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Option text: read into records, then applied

void tTrace::configure(int argc, char** const argv) {
  const tConfigurationGuard guard(!_kernelSide);
  // A trace that has stopped writes nothing, whatever a late configuration (at exit) asks.
  if (argv == nullptr || argc <= 0 || _stopped.load(std::memory_order_relaxed)) return;
  // The twin's own trace was given its text where the library said what it found in it.
  const tConfigFindings::tSilence silence(_kernelSide);
  const tConfigFindings::tSource source("tTrace::configure", true);
  tFindingsCollector findings;
  tTraceOptions options;
  tTraceOptionParser::parse(argc, argv, getFilter(), findings, options);
  options.apply(*this);
}

// Takes the configuration from the environment variable named by _configVariable and does nothing
// when there is no name or the variable is not set. The user side applies the text to itself and
// then passes the same text to the kernel side's trace.
void tTrace::configure() {
  const tConfigurationGuard guard(!_kernelSide);
  if (_configVariable == nullptr) return;
  const char* text = std::getenv(_configVariable);
  if (text == nullptr) return;
  {
    const tConfigFindings::tSource source(_configVariable);
    tConfigurable::configure(text);
  }
  // The kernel side is the receiver of the forwarded text, so it stops here instead of sending it
  // on to itself.
  if (_kernelSide) return;
  const unsigned long handle = acquireInstance(kKernelTrace);
  // 0 means that no kernel trace could be acquired. The user side stays configured, and there is
  // no handle to release.
  if (handle == 0) return;
  nTOVAL100::configure(handle, text);
  releaseInstance(handle);
}

// ---------------------------------------------------------------------------------------------
// Configuration text and saved configurations

void tTrace::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  const tConfigurationGuard guard(!_kernelSide);
  tTextWriter writer(buffer, size);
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
  for (std::uint64_t overhead :
       {std::uint64_t{_entryOverhead}, std::uint64_t{_exitOverhead}, std::uint64_t{_plainOverhead}}) {
    writer.append(" ");
    writer.appendDecimal(overhead);
  }
  writer.finish(needed);
}

// Saves the present state as the text inquire() produces. The matching popConfiguration() applies
// it through configure(), with the effects of its options, such as a new calibration.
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
          tTextWriter writer(text, sizeof text);
          writer.appendLiteral("--mutex-kernel-token ");
          writer.appendDecimal(static_cast<unsigned long>(token.first));
          writer.appendLiteral(":");
          writer.appendDecimal(static_cast<unsigned long>(token.second));
          nTOVAL100::configure(handle, text);
          releaseInstance(handle);
        }
      }
    }
  }
  _setMutexSwitch(1);
}

// Only the switch changes. The lock stays open in _mutex for a later enableMutex(), and the kernel
// side is not told.
void tTrace::disableMutex() { _setMutexSwitch(0); }

}  // namespace nTOVAL100
