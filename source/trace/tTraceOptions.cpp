#include "tTraceOptions.h"

#include "../platform/moxMemory.h"
#include "iTraceDestination.h"
#include "tTrace.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

tTraceOptions::~tTraceOptions() {
  tTraceFilter::discard(_filter);
  if (_options != _onStack) _memDelete(_options);
}

bool tTraceOptions::reserve(int argc) {
  if (argc <= 0 || static_cast<unsigned int>(argc) <= _capacity) return true;
  auto* const options =
      static_cast<tOption*>(_memNewUsingCRT(sizeof(tOption) * static_cast<unsigned int>(argc), 0, nullptr));
  if (options == nullptr) return false;
  for (unsigned int i = 0; i < _count; ++i) options[i] = _options[i];
  if (_options != _onStack) _memDelete(_options);
  _options = options;
  _capacity = static_cast<unsigned int>(argc);
  return true;
}

tTraceOptions::tOption& tTraceOptions::add(const tOption& option) {
  // A token gives at most one record, and the room was reserved for every token.
  tOption& added = _options[_count < _capacity ? _count++ : _capacity - 1];
  added = option;
  return added;
}

void tTraceOptions::apply(tTrace& trace) { _apply(trace, false); }

void tTraceOptions::applyToObjectOnly(tTrace& trace) { _apply(trace, true); }

void tTraceOptions::_apply(tTrace& trace, bool objectOnly) {
  // -1: not named by any option; otherwise the last value named.
  int switches[kSwitchCount];
  for (int& s : switches) s = -1;
  bool widthGiven = false;
  std::uint32_t width = 0;
  bool calibrateAsked = false;
  iTraceDestination* selected = nullptr;
  for (unsigned int i = 0; i < _count; ++i) {
    const tOption& option = _options[i];
    switch (option.kind) {
      case tOption::kSwitch: switches[option.which] = static_cast<int>(option.value); break;
      case tOption::kWidth:
        widthGiven = true;
        width = option.value;
        break;
      case tOption::kDestination: selected = option.destination; break;
      case tOption::kCalibrate: calibrateAsked = true; break;
      case tOption::kDestinationArguments:
        // Handed over as they are read, even when the rest of the text is not applied.
        if (!objectOnly) option.destination->configure(option.argc, option.argv);
        break;
      case tOption::kKernelToken: {
        trace._kernelToken[0] = option.kernelToken.first;
        trace._kernelToken[1] = option.kernelToken.second;
        if (trace._kernelSide && !objectOnly) {
          // The kernel side shares the user side's lock through the token it is sent.
          iSync* lock = syncOpenByKernelToken(option.kernelToken, nullptr);
          if (lock != nullptr) {
            if (lock == trace._mutex.load(std::memory_order_acquire)) {
              syncClose(lock, nullptr);
            } else {
              syncClose(trace._mutex.exchange(lock), nullptr);
            }
          }
        }
        break;
      }
      default: break;  // the filter's records are in the edited filter; the others change nothing
    }
  }
  if (_rejected) return;
  trace._publishFilter(_filter);
  _filter = nullptr;

  tRelaxed<std::uint32_t>* const stored[] = {
      &trace._enabled,  &trace._componentName, &trace._componentVersion, &trace._lineNumber, &trace._fileName,
      &trace._filePath, &trace._timeStamp,     &trace._timeDelta,        &trace._verbosity,  &trace._threadId};
  for (int s = kEnabled; s <= kThreadId; ++s) {
    if (switches[s] >= 0) *stored[s] = static_cast<std::uint32_t>(switches[s]);
  }
  if (objectOnly) {
    // The lock is neither opened nor announced to the twin; the switch is only recorded.
    if (switches[kMutex] >= 0) trace._setMutexSwitch(static_cast<std::uint32_t>(switches[kMutex]));
  } else {
    if (switches[kMutex] == 1) trace.enableMutex();
    if (switches[kMutex] == 0) trace.disableMutex();
  }
  if (switches[kIndent] >= 0) trace._indenting = static_cast<std::uint32_t>(switches[kIndent]);
  if (switches[kTruncation] >= 0) trace._truncation = static_cast<std::uint32_t>(switches[kTruncation]);
  if (widthGiven) trace._minPrefixWidth = width;
  if (selected != nullptr && !objectOnly) trace.setDestination(*selected);
  if (calibrateAsked && !objectOnly) trace.calibrate();
}

}  // namespace nTOVAL100
