// The line prefix: filter decision, line lock, the bracketed fields, padding, nesting indent and
// the time fields with their calibration.
#include <algorithm>
#include <cstring>

#include "../config/configurationApi.h"
#include "../platform/moxMemory.h"
#include "../platform/tThreadUtility.h"
#include "iTraceDestination.h"
#include "tNumberText.h"
#include "tTrace.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

namespace {

constexpr std::uint32_t kUnlimited = 0xFFFFFFFFu;

// The part of a file name the prefix shows: after the last slash or backslash, looking from the
// last character back to the second one; a name without such a separator is shown whole.
const char* shortFileName(const char* fileName, std::size_t length) {
  for (std::size_t i = length; i-- > 1;) {
    if (fileName[i] == '/' || fileName[i] == '\\') return fileName + i + 1;
  }
  return fileName;
}

// Appends n copies of c through append, in chunks from a stack buffer.
template <typename tAppend>
void appendRepeated(char c, std::uint64_t n, tAppend&& append) {
  char chunk[64];
  std::memset(chunk, c, sizeof chunk);
  while (n > 0) {
    const std::size_t part = n < sizeof chunk ? static_cast<std::size_t>(n) : sizeof chunk;
    append(chunk, part);
    n -= part;
  }
}

// A destination that drops everything; the line cost measured with it is the trace's own.
class tDroppingDestination final : public iTraceDestination {
 public:
  iTraceDestination& put(const char*, unsigned int) override { return *this; }
  iTraceDestination& put(const char*) override { return *this; }
  void configure(int, char** const) override {}
  char* inquire(char* buffer, unsigned int size, unsigned int* needed) override {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (needed != nullptr) *needed = 1;
    return buffer;
  }
  unsigned long open() override { return 1; }
  void close() override {}
  const char* getDescription() const override { return "calibration"; }
};

}  // namespace

tTrace& tTrace::putPrefix(char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
                          unsigned int verbosity, tTraceType type) {
  return putPrefix(static_cast<const char*>(componentName), componentVersion, lineNumber,
                   static_cast<const char*>(fileName), verbosity, type);
}

tTrace& tTrace::putPrefix(const char* componentName, tSSVersion componentVersion, unsigned int lineNumber,
                          const char* fileName, unsigned int verbosity, tTraceType type) {
  const std::uint64_t t = _counterSource();
  if (componentName == nullptr) componentName = "";
  if (fileName == nullptr) fileName = "";

  // The width is stored as configured, but a prefix never grows past the putf buffer: a width in
  // the billions (a typo in an environment variable) would otherwise pad every line to gigabytes.
  const std::uint32_t storedWidth = _minPrefixWidth;
  const std::uint32_t width = storedWidth < kMaxTraceLine ? storedWidth : kMaxTraceLine;
  const std::uint32_t padTarget = width > 0 ? width - 1 : 0;
  const std::uint32_t budget = _truncation != 0 ? padTarget : kUnlimited;

  _acquireLineLock();
  // Stored once the line holds the lock, so that lines of several threads do not race on it.
  _currentPrefixTime = t;

  // The filter builds the version text and reads the thread id only when a condition needs them.
  // One load of the published filter: configuration replaces it whole and never edits it.
  const tTraceFilter* const filter = _filter.load(std::memory_order_acquire);
  const bool passes =
      filter == nullptr || filter->passes(componentName, componentVersion, lineNumber, fileName, verbosity);
  _lineSuppressed = passes ? 0 : 1;
  const bool writing = _isWriting();

  std::uint64_t delta = 0;
  if (_timeDelta != 0) {
    const std::uint64_t overhead =
        type == kTraceBlockEntry ? _entryOverhead : type == kTraceBlockExit ? _exitOverhead : _plainOverhead;
    delta = t - (overhead + _lastLineEnd) + _carriedDelta;
    _carriedDelta = writing ? 0 : delta;
  }

  // Nothing below is appended for a line that is not written, so its field texts are not built.
  if (writing) {
    std::uint32_t count = 0;
    const char* separator = "[";
    bool fieldWritten = false;
    const auto field = [&](const char* text, std::size_t length) {
      _appendBudgeted(separator, separator[0] == '[' ? 1 : 2, budget, count);
      _appendBudgeted(text, length, budget, count);
      separator = "--";
      fieldWritten = true;
    };
    char number[tNumberText::kTextSize];

    if (_componentName != 0) field(componentName, std::strlen(componentName));
    if (_componentVersion != 0) {
      char version[32];
      const unsigned int length = componentVersion.toStringInterface(version, sizeof version);
      field(version, length < sizeof version ? length : sizeof version - 1);
    }
    if (_lineNumber != 0) field(number, tNumberText::format(lineNumber, 10, number));
    if (_fileName != 0) {
      const std::size_t length = std::strlen(fileName);
      const char* shown = _filePath != 0 ? fileName : shortFileName(fileName, length);
      field(shown, length - static_cast<std::size_t>(shown - fileName));
    }
    if (_threadId != 0) {
      const std::uint32_t id = static_cast<std::uint32_t>(tThreadUtility::getCurrentThreadId());
      field(number, tNumberText::format(id, 16, number));
    }
    if (_timeStamp != 0) field(number, tNumberText::format(t, 10, number));
    if (_timeDelta != 0) field(number, tNumberText::format(delta, 10, number));
    if (_verbosity != 0) field(number, tNumberText::format(verbosity, 10, number));

    if (count < padTarget) {
      appendRepeated(fieldWritten ? '-' : ' ', padTarget - count,
                     [this](const char* text, std::size_t n) { _append(text, n); });
    }
    if (_truncation == 0 || width > 0) _append(fieldWritten ? "] " : "  ", 2);
  }

  if (type == kTraceBlockExit) --_nestingLevel;
  if (_nestingLevel < 0) _nestingLevel = 0;
  if (writing && _indenting != 0 && _nestingLevel > 0) {
    appendRepeated(' ', 2ull * static_cast<std::uint64_t>(_nestingLevel),
                   [this](const char* text, std::size_t n) { _append(text, n); });
  }
  if (type == kTraceBlockEntry && _nestingLevel < 0x7FFFFFFF) ++_nestingLevel;
  return *this;
}

tTrace& tTrace::putPrefixPrototype() {
  _appendText("tTrace::putPrefixPrototype=[");
  const char* separator = "";
  const auto name = [&](const char* text) {
    _appendText(separator);
    _appendText(text);
    separator = "--";
  };
  if (_componentName != 0) name("compname");
  if (_componentVersion != 0) name("compver");
  if (_lineNumber != 0) name("linenumber");
  if (_fileName != 0) name(_filePath != 0 ? "filepath" : "filename");
  if (_threadId != 0) name("threadid");
  if (_timeStamp != 0) name("timestamp");
  if (_timeDelta != 0) name("timedelta");
  if (_verbosity != 0) name("verbosity");
  _appendText("]");
  return *this;
}

void tTrace::calibrate() {
  if (_kernelSide) {
    // The kernel side measures its own overheads; it never reaches another twin.
    _measureOverheads();
    _lastLineEnd = 0;
    _carriedDelta = 0;
    return;
  }

  const unsigned long handle = acquireInstance("kernel/trace");
  if (handle == 0) {
    const tLineLockPin pin(*this);
    _lastLineEnd = 0;
    _carriedDelta = 0;
    return;
  }
  nTOVAL100::configure(handle, "--calibrate");
  unsigned int needed = 0;
  nTOVAL100::inquire(handle, nullptr, 0, &needed);
  // The twin's answer is a trace configuration text; one longer than kMaxCalibrationAnswer is
  // no answer a trace gives, and is not worth an allocation of that size.
  char* text = needed > 0 && needed <= kMaxCalibrationAnswer ? static_cast<char*>(_memNewUsingCRT(needed, 0, nullptr))
                                                              : nullptr;
  if (text != nullptr) {
    text[0] = '\0';
    // The buffer size bounds what is read back, whatever the twin reports as needed.
    nTOVAL100::inquire(handle, text, needed, nullptr);
    text[needed - 1] = '\0';
  }
  releaseInstance(handle);
  if (text == nullptr) return;

  static const char kOption[] = "--calibrate";
  const char* found = std::strstr(text, kOption);
  if (found != nullptr) {
    const char* p = found + sizeof kOption - 1;
    const std::uint64_t entry = tNumberText::parse(p, &p);
    const std::uint64_t exit = tNumberText::parse(p, &p);
    const std::uint64_t plain = tNumberText::parse(p, &p);
    // The timing of lines in progress on other threads changes between two lines.
    const tLineLockPin pin(*this);
    _entryOverhead = entry;
    _exitOverhead = exit;
    _plainOverhead = plain;
    _lastLineEnd = 0;
    _carriedDelta = 0;
  }
  _memDelete(text);
}

void tTrace::_measureOverheads() {
  constexpr int kLines = 2000;

  tDroppingDestination dropping;
  iTraceDestination* const destination = getDestination();
  const std::int32_t nesting = _nestingLevel;
  const std::uint32_t enabled = _enabled;
  _destination = &dropping;
  _enabled = 1;

  // A delta spans the end of one line (endl) to the start of the next prefix, so the cost of
  // tracing that falls into it is the gap between back-to-back lines of a type. The median gap is
  // that cost: the smallest one is an outlier (on virtual machines two reads of the counter can
  // differ by one tick), and lines with no work between them then show deltas near 0.
  const tTraceType types[3] = {kTraceBlockEntry, kTraceBlockExit, kTraceLine};
  tRelaxed<std::uint64_t>* const overheads[3] = {&_entryOverhead, &_exitOverhead, &_plainOverhead};
  std::uint64_t gaps[kLines];
  for (int i = 0; i < 3; ++i) {
    endl();
    for (std::uint64_t& gap : gaps) {
      putPrefix("calibrate", tSSVersion(), 0, "calibrate", 0xFFFFFFFFu, types[i]);
      // Read inside the line, so that the bookkeeping is not part of the gap it measures.
      gap = _currentPrefixTime - _lastLineEnd;
      _nestingLevel = nesting;
      endl();
    }
    std::uint64_t* const middle = gaps + kLines / 2;
    std::nth_element(gaps, middle, gaps + kLines);
    // At least one tick, so a calibrated trace is told apart from an uncalibrated one.
    *overheads[i] = *middle > 0 ? *middle : 1;
  }

  _destination = destination;
  _enabled = enabled;
  _nestingLevel = nesting;
}

}  // namespace nTOVAL100
