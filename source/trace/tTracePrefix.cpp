// The line prefix: filter decision, line lock, the bracketed fields, padding, nesting indent and
// the time fields with their calibration.
#include <algorithm>
#include <cstring>

#include "../config/configurationApi.h"
#include "../support/internal/tCompilerHints.h"
#include "../support/internal/tReaderEpochs.h"
#include "../platform/moxMemory.h"
#include "../platform/tThreadUtility.h"
#include "iTraceDestination.h"
#include "tLineFields.h"
#include "../support/textCopy.h"
#include "../support/internal/tNumberText.h"
#include "tTrace.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

namespace {

constexpr std::uint32_t kUnlimited = 0xFFFFFFFFu;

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

// Writes a line prefix straight into the line buffer, by the append rules: a full buffer is sent
// at once, and a piece that holds a newline is sent right after that piece. The destination so
// receives the same chunks as when every field is appended by itself.
class tTrace::tPrefixText {
 public:
  tPrefixText(tTrace& trace, tThreadLine& line)
      : _trace(trace), _line(line), _position(line.position), _end(line.end()) {}
  tPrefixText(const tPrefixText&) = delete;
  tPrefixText& operator=(const tPrefixText&) = delete;

  // Adds a piece; newline tells whether it holds one.
  void add(const char* text, std::size_t length, bool newline = false) {
    if (length >= static_cast<std::size_t>(_end - _position)) {
      // It fills the buffer: the append step sends the chunks.
      finish();
      _trace._appendRun(_line, text, length, newline);
      _position = _line.position;
      return;
    }
    copyText(_position, text, length);
    _position += length;
    if (newline) send();
  }
  // A literal that fits is copied with moves of its known length.
  template <std::size_t N>
  std::uint32_t addBudgeted(const char (&literal)[N], std::uint32_t room) {
    if (N - 1 > room || N - 1 >= static_cast<std::size_t>(_end - _position)) return addBudgeted(literal, N - 1, room);
    std::memcpy(_position, literal, N - 1);
    _position += N - 1;
    return N - 1;
  }
  // Adds at most room characters of text; returns how many.
  std::uint32_t addBudgeted(const char* text, std::size_t length, std::uint32_t room, bool mayHoldNewline = false) {
    const std::size_t n = length < room ? length : room;
    if (n > 0) add(text, n, mayHoldNewline && holdsNewline(text, n));
    return static_cast<std::uint32_t>(n);
  }
  void addRepeated(char c, std::uint64_t n) {
    while (n > 0) {
      const std::size_t room = static_cast<std::size_t>(_end - _position);
      const std::size_t part = n < room ? static_cast<std::size_t>(n) : room;
      std::memset(_position, c, part);
      _position += part;
      n -= part;
      if (_position == _end) send();
    }
  }
  // Leaves the write position after what was added.
  void finish() { _line.position = _position; }

 private:
  void send() {
    finish();
    _trace._flush(_line);
    _position = _line.position;
  }

  tTrace& _trace;
  tThreadLine& _line;
  char* _position;
  char* const _end;
};

namespace {

// Copies a kept prefix text to p, which has room characters before the end of the buffer: all of
// the kept text in one fixed-size copy when that fits, else its length. Returns the end.
inline char* copyKept(char* p, const tPrefixHead& kept, std::size_t room) {
  if (room > tPrefixHead::kTextSize) std::memcpy(p, kept.text, tPrefixHead::kTextSize);
  else copyText(p, kept.text, kept.length);
  return p + kept.length;
}

// The walk of a published list, kept out of the line's own path so that a line that the gate
// decides carries none of it.
TOVALU_NOINLINE bool walkFilter(const std::atomic<tTraceFilter*>& published, const char* componentName,
                                tSSVersion componentVersion, unsigned int lineNumber, const char* fileName,
                                unsigned int verbosity, tThreadLine& line) {
  // A nested line may run in a signal handler: it makes no reader slot (that allocates).
  const tReaderEpochs::tGuard reading(
      line.readerSlot, line.readerGeneration,
      line.open == tThreadLine::kNested ? tReaderEpochs::kNoClaim : tReaderEpochs::kMayClaim);
  // One load of the published filter: configuration replaces it whole and never edits it.
  const tTraceFilter* const filter = reading.read(published);
  return filter == nullptr || (filter->isDecidedByVerbosity()
                                   ? filter->verbosityPasses(verbosity)
                                   : filter->passes(componentName, componentVersion, lineNumber, fileName, verbosity));
}

}  // namespace

// A kept whole prefix is copied here, inline in putPrefix; anything else is written by
// _writePrefixFields (which also keeps the prefixes).
TOVALU_ALWAYS_INLINE inline void tTrace::_writePrefix(tThreadLine& line, const tPrefixTexts& texts,
                                                      const char* componentName, const char* fileName,
                                                      tSSVersion componentVersion, unsigned int lineNumber,
                                                      unsigned int verbosity, std::uint64_t t, std::uint64_t delta,
                                                      std::uint32_t width, std::uint32_t padTarget,
                                                      std::uint32_t budget, std::int32_t nesting) {
  if (texts.componentLength != tPrefixTexts::kUnmeasured && texts.fileLength != tPrefixTexts::kUnmeasured &&
      tPrefixHead::isEnabled()) {
    const tPrefixHead& entry = line.heads[tPrefixHead::slotOf(texts.file, lineNumber)];
    const std::uint32_t layout = _keptLayout();
    const std::uint32_t packedVersion = _componentVersion != 0 ? componentVersion.getPacked() : 0;
    const std::uint64_t indent = _indenting != 0 && nesting > 0 ? 2ull * static_cast<std::uint64_t>(nesting) : 0;
    const std::size_t room = static_cast<std::size_t>(line.end() - line.position);
    if (entry.complete && entry.holds(texts.component, texts.file, lineNumber, packedVersion, layout, width) &&
        entry.length + indent < room) {
      char* p = copyKept(line.position, entry, room);
      if (indent > 0) {
        std::memset(p, ' ', static_cast<std::size_t>(indent));
        p += indent;
      }
      line.position = p;
      return;
    }
  }
  _writePrefixFields(line, texts, componentName, fileName, componentVersion, lineNumber, verbosity, t, delta, width,
                     padTarget, budget, nesting);
}

tThreadLine& tTrace::_putPrefix(const tPrefixTexts& texts, tSSVersion componentVersion, unsigned int lineNumber,
                                unsigned int verbosity, tTraceType type) {
  const std::uint64_t t = _counterSource();
  const char* const componentName = texts.component != nullptr ? texts.component : "";
  const char* const fileName = texts.file != nullptr ? texts.file : "";

  // The width is stored as configured, but a prefix never grows past the putf buffer: a width in
  // the billions (a typo in an environment variable) would otherwise pad every line to gigabytes.
  const std::uint32_t storedWidth = _minPrefixWidth;
  const std::uint32_t width = storedWidth < kMaxTraceLine ? storedWidth : kMaxTraceLine;
  const std::uint32_t padTarget = width > 0 ? width - 1 : 0;
  const std::uint32_t budget = _truncation != 0 ? padTarget : kUnlimited;

  // A trace that has stopped (the process ends) keeps its state as it is, and the line is
  // dropped whole: what is put into it until its end goes nowhere.
  if (_stopped.load(std::memory_order_relaxed)) {
    tThreadLine& line = _threadLine();
    line.suppressed = 1;
    return line;
  }
  tThreadLine& line = _beginLine();
  if (_mutexEnabled != 0) _acquireLineLock(line, texts.component, texts.file, lineNumber);
  if (_stopped.load(std::memory_order_relaxed)) {
    if (line.open != tThreadLine::kNested) _releaseLineLock();
    line.suppressed = 1;
    return line;
  }
  // Stored once the line holds the lock, so that lines of several threads do not race on it.
  _currentPrefixTime = t;

  // A filter that the verbosity alone decides is answered by its gate; any other list is walked
  // inside a reader's announcement, so that configuration keeps it until the walk is over. The
  // filter builds the version text and reads the thread id only when a condition needs them.
  const std::uint64_t gate = _verbosityGate;
  bool passes;
  if (gate != kOpenGate) {
    passes = _verbosityGateLets(gate, verbosity);
  } else {
    passes = walkFilter(_filter, componentName, componentVersion, lineNumber, fileName, verbosity, line);
  }
  // Every line begins unsuppressed but the nested line of last resort, whose text is dropped.
  if (!passes) line.suppressed = 1;
  const bool writing = _isWriting(line);

  std::uint64_t delta = 0;
  if (_timeDelta != 0) {
    const std::uint64_t overhead = type == kTraceBlockEntry  ? _entryOverhead
                                   : type == kTraceBlockExit ? _exitOverhead
                                                             : _plainOverhead;
    delta = t - (overhead + _lastLineEnd) + _carriedDelta;
    _carriedDelta = writing ? 0 : delta;
  }

  // The thread's own level: lines of other threads never change it.
  const std::int32_t level = line.nesting;
  std::int32_t nesting = type == kTraceBlockExit ? level - 1 : level;
  if (nesting < 0) nesting = 0;
  line.nesting = nesting;

  // Nothing below is appended for a line that is not written, so its field texts are not built. A
  // destination that records typed events takes the prefix's parts instead of its text.
  if (writing && tLineFields::anyWanted() && tLineFields::wantedBy(_destination.load(std::memory_order_relaxed))) {
    tLineFields::begin(line, _destination.load(std::memory_order_relaxed), componentName, componentVersion, lineNumber,
                       fileName, verbosity, type, nesting);
  } else if (writing) {
    _writePrefix(line, texts, componentName, fileName, componentVersion, lineNumber, verbosity, t, delta, width,
                 padTarget, budget, nesting);
  }

  if (type == kTraceBlockEntry && nesting < 0x7FFFFFFF) line.nesting = nesting + 1;
  return line;
}

void tTrace::_writePrefixFields(tThreadLine& line, const tPrefixTexts& texts, const char* componentName,
                                const char* fileName, tSSVersion componentVersion, unsigned int lineNumber,
                                unsigned int verbosity, std::uint64_t t, std::uint64_t delta, std::uint32_t width,
                                std::uint32_t padTarget, std::uint32_t budget, std::int32_t nesting) {
  // The switched-on fields in their order; a name may hold a newline, which ends a piece.
  struct tField {
    const char* text;
    std::size_t length;
    bool mayHoldNewline;
  };
  tField fields[8];
  std::size_t fieldCount = 0;
  char numbers[5][tNumberText::kTextSize];
  std::size_t numberCount = 0;
  const auto decimalField = [&](std::uint64_t v) {
    char* const end = numbers[numberCount++] + sizeof numbers[0];
    const char* const first = tNumberText::decimalBackwards(v, end);
    fields[fieldCount++] = {first, static_cast<std::size_t>(end - first), false};
  };
  // Copies the fields to p, each after "--", the first after "[" unless opened (a head before
  // them); returns the end.
  const auto joinFields = [&](char* p, bool opened) {
    for (std::size_t i = 0; i < fieldCount; ++i) {
      if (i == 0 && !opened) {
        *p++ = '[';
      } else {
        p[0] = '-';
        p[1] = '-';
        p += 2;
      }
      copyText(p, fields[i].text, fields[i].length);
      p += fields[i].length;
    }
    return p;
  };
  char version[32];
  // The head: component, version, line number and file.
  const auto headFields = [&] {
    if (_componentName != 0) {
      const std::size_t length =
          texts.componentLength != tPrefixTexts::kUnmeasured ? texts.componentLength : std::strlen(componentName);
      fields[fieldCount++] = {componentName, length, true};
    }
    if (_componentVersion != 0) {
      const unsigned int length = componentVersion.toStringInterface(version, sizeof version);
      fields[fieldCount++] = {version, length < sizeof version ? length : sizeof version - 1, false};
    }
    if (_lineNumber != 0) decimalField(lineNumber);
    if (_fileName != 0) {
      const bool known = texts.fileLength != tPrefixTexts::kUnmeasured;
      const std::size_t length = known ? texts.fileLength : std::strlen(fileName);
      const std::size_t offset = _filePath != 0 ? 0
                                 : known        ? texts.shownFileOffset
                                                : tPrefixTexts::shownFileStart(fileName);
      fields[fieldCount++] = {fileName + offset, length - offset, true};
    }
  };
  const auto tailFields = [&] {
    if (_threadId != 0) {
      char* const number = numbers[numberCount++];
      const std::uint32_t id = static_cast<std::uint32_t>(tThreadUtility::getCurrentThreadId());
      fields[fieldCount++] = {number, tNumberText::format(id, 16, number), false};
    }
    if (_timeStamp != 0) decimalField(t);
    if (_timeDelta != 0) decimalField(delta);
    if (_verbosity != 0) decimalField(verbosity);
  };

  const bool closes = _truncation == 0 || width > 0;
  const std::uint64_t indent = _indenting != 0 && nesting > 0 ? 2ull * static_cast<std::uint64_t>(nesting) : 0;
  const std::size_t room = static_cast<std::size_t>(line.end() - line.position);

  // A call site whose texts are literals finds its head kept in the line: the head is copied whole,
  // measured and searched for a newline only when it is first kept.
  const tPrefixHead* head = nullptr;
  if (texts.componentLength != tPrefixTexts::kUnmeasured && texts.fileLength != tPrefixTexts::kUnmeasured &&
      tPrefixHead::isEnabled()) {
    const std::uint32_t tail = _threadId | _timeStamp | _timeDelta | _verbosity;
    const std::uint32_t layout = _keptLayout();
    const std::uint32_t packedVersion = _componentVersion != 0 ? componentVersion.getPacked() : 0;
    tPrefixHead& entry = line.heads[tPrefixHead::slotOf(texts.file, lineNumber)];
    if (entry.holds(texts.component, texts.file, lineNumber, packedVersion, layout, width)) {
      head = &entry;
    } else {
      headFields();
      std::size_t length = 0;
      bool newline = false;
      for (std::size_t i = 0; i < fieldCount; ++i) {
        length += (i == 0 ? 1 : 2) + fields[i].length;
        newline = newline || (fields[i].mayHoldNewline && holdsNewline(fields[i].text, fields[i].length));
      }
      // Without tail fields the whole prefix is kept, when no field is cut by the budget.
      const bool complete = tail == 0 && length <= budget;
      const std::size_t padded = length > padTarget ? length : padTarget;
      const std::size_t kept = complete ? padded + (closes ? 2 : 0) : length;
      // A head with a newline is sent in pieces, and one that does not fit is not kept: both go
      // field by field.
      if (!newline && kept <= tPrefixHead::kTextSize) {
        entry.layout = 0;
        char* p = joinFields(entry.text, false);
        if (complete) _closePrefix(p, padded - length, length > 0, closes, 0);
        entry.length = static_cast<std::uint32_t>(kept);
        entry.complete = complete;
        entry.component = texts.component;
        entry.file = texts.file;
        entry.lineNumber = lineNumber;
        entry.version = packedVersion;
        entry.width = width;
        entry.layout = layout;
        head = &entry;
      }
      fieldCount = 0;
      numberCount = 0;
    }
  }
  if (head != nullptr && head->complete) {
    // The whole prefix: one copy and the indent.
    if (head->length + indent < room) {
      char* p = copyKept(line.position, *head, room);
      if (indent > 0) {
        std::memset(p, ' ', static_cast<std::size_t>(indent));
        p += indent;
      }
      line.position = p;
      return;
    }
  } else if (head != nullptr) {
    tailFields();
    std::size_t fieldsLength = head->length;
    for (std::size_t i = 0; i < fieldCount; ++i)
      fieldsLength += (i == 0 && fieldsLength == 0 ? 1 : 2) + fields[i].length;
    const std::size_t padded = fieldsLength > padTarget ? fieldsLength : padTarget;
    if (fieldsLength <= budget && padded + 2 + indent < room) {
      char* p = joinFields(copyKept(line.position, *head, room), head->length > 0);
      _closePrefix(p, padded - fieldsLength, fieldsLength > 0, closes, indent);
      line.position = p;
      return;
    }
    // Cut by the budget or longer than the buffer's room: field by field below.
    fieldCount = 0;
    numberCount = 0;
  }

  headFields();
  tailFields();
  const bool fieldWritten = fieldCount > 0;

  // The common line: every field fits the budget uncut, no name holds a newline and the whole
  // prefix fits the buffer without filling it. It is written with plain copies; the result is
  // what the general path below writes.
  std::size_t fieldsLength = 0;
  bool newline = false;
  for (std::size_t i = 0; i < fieldCount; ++i) {
    fieldsLength += (i == 0 ? 1 : 2) + fields[i].length;
    newline = newline || (fields[i].mayHoldNewline && holdsNewline(fields[i].text, fields[i].length));
  }
  const std::size_t padded = fieldsLength > padTarget ? fieldsLength : padTarget;
  if (!newline && fieldsLength <= budget && padded + 2 + indent < room) {
    char* p = joinFields(line.position, false);
    _closePrefix(p, padded - fieldsLength, fieldWritten, closes, indent);
    line.position = p;
    return;
  }

  // Any other line: each piece under the budget, sent in the chunks the append rules give.
  tPrefixText text(*this, line);
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < fieldCount; ++i) {
    count += i > 0 ? text.addBudgeted("--", budget - count) : text.addBudgeted("[", budget - count);
    count += text.addBudgeted(fields[i].text, fields[i].length, budget - count, fields[i].mayHoldNewline);
  }
  if (count < padTarget) text.addRepeated(fieldWritten ? '-' : ' ', padTarget - count);
  if (closes) {
    if (fieldWritten) text.addBudgeted("] ", 2);
    else text.addBudgeted("  ", 2);
  }
  if (indent > 0) text.addRepeated(' ', indent);
  text.finish();
}

void tTrace::_closePrefix(char*& p, std::size_t padding, bool fieldWritten, bool closes, std::uint64_t indent) {
  if (padding > 0) {
    std::memset(p, fieldWritten ? '-' : ' ', padding);
    p += padding;
  }
  if (closes) {
    p[0] = fieldWritten ? ']' : ' ';
    p[1] = ' ';
    p += 2;
  }
  if (indent > 0) {
    std::memset(p, ' ', static_cast<std::size_t>(indent));
    p += indent;
  }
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
  char* text =
      needed > 0 && needed <= kMaxCalibrationAnswer ? static_cast<char*>(_memNewUsingCRT(needed, 0, nullptr)) : nullptr;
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
  const std::int32_t nesting = _threadLine().nesting;
  const std::uint32_t enabled = _enabled;
  _destination = &dropping;
  // Measured on written lines, as the lines a delta is shown on are. No work the switch governs
  // falls inside a gap (endl sends before it reads the counter, putPrefix reads it first), so a
  // trace that is off measures the same figures.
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
      _threadLine().nesting = nesting;
      endl();
    }
    std::uint64_t* const middle = gaps + kLines / 2;
    std::nth_element(gaps, middle, gaps + kLines);
    // At least one tick, so a calibrated trace is told apart from an uncalibrated one.
    *overheads[i] = *middle > 0 ? *middle : 1;
  }

  _destination = destination;
  _enabled = enabled;
  _threadLine().nesting = nesting;
}

}  // namespace nTOVAL100
