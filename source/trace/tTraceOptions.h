// The options of one trace configuration text as the grammar read them (tTraceOptionParser), in
// the order they were written, and the steps that apply them to a trace.
#pragma once

#include <cstdint>

#include "../platform/iSync.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class iTraceDestination;
class tTrace;
class tTraceFilter;

class TOVALU_API tTraceOptions {
 public:
  // The switches an option can name.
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

  // The destinations a name selects.
  enum class tDestinationKind { kNone, kDebugger, kFile, kSerial, kSystemTracer };

  // One option as it was read. Tokens are those of the text, which outlives the records.
  struct tOption {
    enum tKind {
      kSwitch,                // which = value; text: the token after the switch, or null
      kWidth,                 // the minimum prefix width is value; text: its token
      kFilter,                // a filter expression (text; null: the filter is emptied)
      kEncodedCondition,      // a "--filterhex" condition (text)
      kDestination,           // selects destination (of destinationKind); text: its name, or null
      kDestinationArguments,  // destination takes argc tokens from argv
      kKernelToken,           // the line lock's kernel token; text: its token
      kCalibrate,             // the overheads are measured again
      kUnreadOverhead,        // a token after "--calibrate" that is not read (text)
      kUnselectableBuffer,    // "--destination ctf": selects nothing
    };
    enum tSwitchForm {
      kBare,       // no argument: on (a filter field's conditions are removed)
      kOnOff,      // "on" or "off"
      kCondition,  // a condition on a filter field: on, and the condition is added
      kNotOnOff,   // another token for a switch that is no filter field: on, the token ignored
    };
    tKind kind;
    tSwitch which;
    tSwitchForm form;
    std::uint32_t value;
    const char* text;
    iTraceDestination* destination;
    tDestinationKind destinationKind;
    int argc;
    char** argv;
    iSync::tKernelToken kernelToken;
  };

  tTraceOptions() = default;
  ~tTraceOptions();
  tTraceOptions(const tTraceOptions&) = delete;
  tTraceOptions& operator=(const tTraceOptions&) = delete;

  // Makes room for the records of a text of argc tokens (a token gives at most one record);
  // false when the room could not be allocated.
  bool reserve(int argc);
  // Appends a record (within the room reserved) and returns it.
  tOption& add(const tOption& option);

  unsigned int count() const { return _count; }
  const tOption& operator[](unsigned int i) const { return _options[i]; }

  // The filter the text leaves: an edited extension of the trace's filter, owned until it is
  // applied (null: the text does not edit the filter).
  tTraceFilter* filter() const { return _filter; }
  tTraceFilter*& editedFilter() { return _filter; }
  // Nothing of the text is applied but its destination arguments and kernel tokens (the filter
  // could not be edited as asked, or the records could not be kept).
  void reject() { _rejected = true; }
  bool isRejected() const { return _rejected; }

  // Applies the records to trace: switches, width and filter, and what reaches beyond the object:
  // destinations are configured and switched to, the line lock opened and announced to the twin,
  // the overheads calibrated.
  void apply(tTrace& trace);
  // Applies the records to trace as an object only: no destination is configured or switched to,
  // no lock is opened, nothing is sent to the twin and nothing is calibrated (the mutex switch
  // and kernel token are only recorded). For a scratch trace that shows what a text leaves.
  void applyToObjectOnly(tTrace& trace);

 private:
  // Room for the records of an ordinary text (a saved configuration has about forty tokens).
  static constexpr unsigned int kInline = 64;

  void _apply(tTrace& trace, bool objectOnly);

  tOption _onStack[kInline];
  tOption* _options = _onStack;
  unsigned int _count = 0;
  unsigned int _capacity = kInline;
  tTraceFilter* _filter = nullptr;
  bool _rejected = false;
};

}  // namespace nTOVAL100
