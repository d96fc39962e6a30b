// The process-wide trace facility: assembles prefixed, filtered lines and hands them to a
// replaceable destination.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "../support/tConfigurable.h"
#include "../support/tConfigurationStack.h"
#include "../support/tRelaxed.h"
#include "../support/tRetiredSnapshots.h"
#include "../platform/iSync.h"
#include "../platform/moxMemory.h"
#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"
#include "tLineLockWatch.h"
#include "tThreadLine.h"
#include "tTraceLine.h"
#include "tTraceFilter.h"
#include "tTraceTap.h"
#include "../support/textCopy.h"

#include "tPutfFormat.h"

namespace nTOVAL100 {

class iTraceDestination;
class iTraceable;
class tStatus2;

// The processor's time stamp counter (a monotonic 64-bit tick counter where there is none).
TOVALU_API unsigned __int64 readTimeStampCounter();

class TOVALU_API tTrace : public tConfigurable {
 public:
  // Kind of line that putPrefix starts.
  enum tTraceType : std::uint32_t { kTraceLine = 0, kTraceBlockEntry = 1, kTraceBlockExit = 2 };

  // Size of the putf buffer; a formatted text is cut to one less.
  static constexpr unsigned int kMaxTraceLine = 1024;
  // Size of the line buffer; a chunk sent to the destination holds at most one less.
  static constexpr unsigned int kLineBufferSize = tThreadLine::kSize;
  // Longest configuration text of the twin's trace that calibrate reads back.
  static constexpr unsigned int kMaxCalibrationAnswer = 0x10000;
  // Name of the lock behind the mutex switch.
  static constexpr const char* kMutexName = "nTOVAL100::tTrace::_mutex";

  // The library's own trace reads TVL_TRACE_CONFIG and reaches the kernel twin's trace through
  // the configuration API; the twin's trace (a kernel-side host) reads its own variable, measures
  // calibration itself and opens the lock by the token it is sent.
  static const tHost kUserHost;

  // A source of counter ticks (readTimeStampCounter by default).
  typedef unsigned __int64 (*tCounterSource)();

  // The process-wide trace. name is accepted and not used.
  static tTrace& getInstance(const char* name = nullptr);

  // Builds a trace with the start-up state, then applies the host's environment variable. The
  // library builds the process-wide instance itself; further instances serve other hosts (the
  // kernel twin) and tests.
  explicit tTrace(const tHost& host = kUserHost);
  // Shuts the trace down (if that has not happened) and frees what it still keeps.
  ~tTrace() override;

  // The stop steps of the trace: pops every saved configuration (each pop re-applies it), closes
  // the lock and lets go of the filter. Waits for the line lock are bounded meanwhile (a thread
  // may be stuck inside its line, or may have ended there): once a wait runs out, the lock counts
  // as lost and the remaining steps go on without it. Afterwards the object stays usable but
  // writes nothing and takes no lock, so threads still tracing while the process ends reach no
  // freed object. The process-wide trace ends this way at unload; it is never destroyed.
  void shutDown();
  // Waits for the line lock while the trace shuts down, in milliseconds: the lock counts as lost
  // when no line has ended for kShutDownLockWait, and a wait never lasts longer than
  // kShutDownLockLimit; kShutDownLockStep is how often it looks.
  static constexpr unsigned int kShutDownLockWait = 200;
  static constexpr unsigned int kShutDownLockLimit = 500;
  static constexpr unsigned int kShutDownLockStep = 10;

  tTrace(const tTrace&) = delete;
  tTrace& operator=(const tTrace&) = delete;

  // --- configuration -----------------------------------------------------------------------
  using tConfigurable::configure;
  void configure(int argc, char** const argv) override;
  void configure() override;
  void inquire(char* buffer, unsigned int size, unsigned int* needed) override;
  void pushConfiguration() override;
  void popConfiguration() override;

  // In the child of a fork: a line of the parent's other threads that held the line lock never
  // ends there; the lock (made free by the platform) is no longer recorded as theirs.
  void continueInForkChild();

  // Switches to destination; returns the destination current when the call began. Once it
  // returns, no line of any thread writes into a destination it switched away from.
  iTraceDestination* setDestination(iTraceDestination& destination);
  iTraceDestination* getDestination() const { return _destination.load(std::memory_order_acquire); }

  // --- switches ----------------------------------------------------------------------------
  unsigned long isEnabled() const { return _enabled; }
  void enable() { _enabled = 1; }
  void disable() { _enabled = 0; }
  unsigned long componentNameIsEnabled() const { return _componentName; }
  void enableComponentName() { _componentName = 1; }
  void disableComponentName() { _componentName = 0; }
  unsigned long componentVersionIsEnabled() const { return _componentVersion; }
  void enableComponentVersion() { _componentVersion = 1; }
  void disableComponentVersion() { _componentVersion = 0; }
  unsigned long lineNumberIsEnabled() const { return _lineNumber; }
  void enableLineNumber() { _lineNumber = 1; }
  void disableLineNumber() { _lineNumber = 0; }
  unsigned long fileNameIsEnabled() const { return _fileName; }
  void enableFileName() { _fileName = 1; }
  void disableFileName() { _fileName = 0; }
  unsigned long filePathIsEnabled() const { return _filePath; }
  void enableFilePath() { _filePath = 1; }
  void disableFilePath() { _filePath = 0; }
  unsigned long timeStampIsEnabled() const { return _timeStamp; }
  void enableTimeStamp() { _timeStamp = 1; }
  void disableTimeStamp() { _timeStamp = 0; }
  unsigned long timeDeltaIsEnabled() const { return _timeDelta; }
  void enableTimeDelta() { _timeDelta = 1; }
  void disableTimeDelta() { _timeDelta = 0; }
  unsigned long verbosityIsEnabled() const { return _verbosity; }
  void enableVerbosity() { _verbosity = 1; }
  void disableVerbosity() { _verbosity = 0; }
  unsigned long threadIdIsEnabled() const { return _threadId; }
  void enableThreadId() { _threadId = 1; }
  void disableThreadId() { _threadId = 0; }
  unsigned long mutexIsEnabled() const { return _mutexEnabled; }
  void enableMutex();
  void disableMutex();
  // The two numbers that name the line lock to kernel code (0, 0 until known).
  iSync::tKernelToken getMutexKernelToken() const { return iSync::tKernelToken{_kernelToken[0], _kernelToken[1]}; }
  unsigned long indentingIsEnabled() const { return _indenting; }
  void enableIndenting() { _indenting = 1; }
  void disableIndenting() { _indenting = 0; }
  unsigned long truncationIsEnabled() const { return _truncation; }
  void enableTruncation() { _truncation = 1; }
  void disableTruncation() { _truncation = 0; }

  unsigned long getMinPrefixWidth() const { return _minPrefixWidth; }
  void setMinPrefixWidth(unsigned long width) { _minPrefixWidth = static_cast<std::uint32_t>(width); }
  // The calling thread's block nesting level on this trace: each thread's lines are indented by
  // its own blocks.
  long getNestingLevel() const { return _threadLine().nesting; }

  // --- line prefix and timing ----------------------------------------------------------------
  // A line that the verbosity alone rejects is decided here, without a call: when the published
  // filter is decided by the verbosity, the mutex switch is off, the time delta is off and the line
  // does not change the nesting, it only reads the counter and marks the line suppressed.
  // The line goes on through the tTraceLine returned (it converts to tTrace&).
  tTraceLine putPrefix(const char* componentName, tSSVersion componentVersion, unsigned int lineNumber,
                       const char* fileName, unsigned int verbosity, tTraceType type) {
    if (!_verbosityGateLets(_verbosityGate, verbosity) && (_mutexEnabled | _timeDelta) == 0 &&
        type != kTraceBlockEntry && type != kTraceBlockExit) {
      _currentPrefixTime = _counterSource();
      tThreadLine& line = _threadLine();
      // A line begun inside an open one (a signal handler) takes the general path.
      if (line.open == tThreadLine::kClosed) {
        line.open = tThreadLine::kOpen;
        line.suppressed = 1;
        return tTraceLine(*this, line);
      }
    }
    return tTraceLine(
        *this, _putPrefix(tPrefixTexts::of(componentName, fileName), componentVersion, lineNumber, verbosity, type));
  }
  tTraceLine putPrefix(char* componentName, tSSVersion componentVersion, unsigned int lineNumber, char* fileName,
                       unsigned int verbosity, tTraceType type) {
    return putPrefix(static_cast<const char*>(componentName), componentVersion, lineNumber,
                     static_cast<const char*>(fileName), verbosity, type);
  }
  tTrace& putPrefixPrototype();
  // Loads the three time-delta overheads (from the kernel twin's trace; the twin measures them).
  void calibrate();

  // Replaces the tick source of the time fields and of endl (tests, hosts without a counter).
  void setCounterSource(tCounterSource source) { _counterSource = source ? source : &readTimeStampCounter; }

  // Whether text put now is written: the trace is enabled and the current line is not suppressed.
  bool lineIsWritten() const { return _isWriting(_threadLine()); }

  // --- text and values -----------------------------------------------------------------------
  // Appends a text or a value to the calling thread's line (the README lists what each kind
  // writes). Every put checks inline whether the line is written, so a suppressed line costs no
  // calls. A chain that begins at putPrefix puts through the tTraceLine it returns, which finds the
  // thread's line once for the whole line.
  template <typename... tValues>
  tTrace& put(tValues&&... values) {
    _putOn(_threadLine(), static_cast<tValues&&>(values)...);
    return *this;
  }
  // Ends the line. A suppressed line that holds no lock only clears the switch and takes the
  // line end time, inline.
  tTrace& endl() { return _endOn(_threadLine()); }

  // printf-style text through the library's format engine; see the README for what it prints.
  // C++20 code gets a literal format checked against the engine's grammar at compile time (a
  // format it would not print as meant does not compile); C++17 code gets the compiler's printf
  // check, and the same check as C++20 for a format written as TVL_FORMAT("..."). A format that is
  // a pointer is not checked.
#if TOVALU_PUTF_FORMAT_CHECK
  template <typename... tArguments>
  tTrace& putf(tPutfFormat<std::type_identity_t<tArguments>...> format, tArguments... arguments) {
    return putfUnchecked(format.text(), arguments...);
  }
#else
  tTrace& putf(const char* format, ...) TOVALU_PRINTF_FORMAT(2, 3);
#endif
  template <typename tText, typename... tArguments>
  tTrace& putf(nPutfFormatDetail::tLiteralFormat<tText> format, tArguments... arguments) {
    constexpr nPutfFormatDetail::tArgumentFacts kArguments[sizeof...(tArguments) + 1] = {
        nPutfFormatDetail::factsOf<tArguments>()..., {}};
    constexpr bool kChecked = nPutfFormatDetail::check(format.text(), kArguments, sizeof...(tArguments));
    static_cast<void>(kChecked);
    return putfUnchecked(format.text(), arguments...);
  }
  // putf without any check of the format against the arguments: for formats made at run time.
  tTrace& putfUnchecked(const char* format, ...);

  // --- filter (used by configuration and tests) ------------------------------------------------
  // The published filter (null when it could not be made). It does not change; configuration
  // replaces it whole. For the configuring thread: another thread reads it inside a
  // tReaderEpochs::tGuard.
  const tTraceFilter* getFilter() const { return _filter.load(std::memory_order_acquire); }
  bool lineIsSuppressed() const { return _threadLine().suppressed != 0; }

  // Where tails attach to see every chunk sent to the destination (tovalu tail).
  tTraceTap& tap() { return _tap; }

 private:
  // Applies the records of a configuration text (switches, width, filter, lock, destinations).
  friend class tTraceOptions;

  // The calling thread's line on this trace.
  tThreadLine& _threadLine() const { return tThreadLine::of(_lineOwner); }
  friend class tTraceLine;
  // The work of put and endl on the line they found.
  tThreadLine& _putOn(tThreadLine& line, const char* text) {
    // Measured here, so that the length of a literal is known when the program is compiled; a
    // short literal without a newline that fits the buffer is copied here, without a call.
    if (_isWriting(line) && text != nullptr) {
      const std::size_t length = std::strlen(text);
#if defined(__GNUC__) && defined(__OPTIMIZE__)
      // The tests stay in the condition: GCC settles a __builtin_constant_p stored in a variable
      // before the call is inlined, and then never knows the literal.
      if (__builtin_constant_p(length) && length <= 16 &&
          __builtin_constant_p(__builtin_memchr(text, '\n', length) == nullptr) &&
          __builtin_memchr(text, '\n', length) == nullptr &&
          length < static_cast<std::size_t>(line.end() - line.position)) {
        copyText(line.position, text, length);
        line.position += length;
        return line;
      }
#endif
      _putText(line, text, length);
    }
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, const char* text, unsigned int length) {
    if (_isWriting(line) && text != nullptr) _append(line, text, length);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, const std::string& text) {
    if (_isWriting(line))
      _putText(line, text.c_str(), std::strlen(text.c_str()));  // up to the first NUL, as for a C text
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, const std::wstring& text) {
    if (_isWriting(line)) _putWide(line, text);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, signed char c) { return _putOn(line, static_cast<unsigned char>(c)); }
  tThreadLine& _putOn(tThreadLine& line, unsigned char c) {
    if (_isWriting(line)) _putByte(line, static_cast<char>(c));
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, char c) { return _putOn(line, static_cast<unsigned char>(c)); }
  tThreadLine& _putOn(tThreadLine& line, const iTraceable& object);
  tThreadLine& _putOn(tThreadLine& line, unsigned short v, unsigned long radix = 10) {
    return _putOn(line, static_cast<unsigned __int64>(v), radix);
  }
  tThreadLine& _putOn(tThreadLine& line, unsigned int v, unsigned long radix = 10) {
    return _putOn(line, static_cast<unsigned __int64>(v), radix);
  }
  tThreadLine& _putOn(tThreadLine& line, unsigned long v, unsigned long radix = 10) {
    return _putOn(line, static_cast<unsigned __int64>(v), radix);
  }
  tThreadLine& _putOn(tThreadLine& line, short v, unsigned long radix = 10) {
    return _putOn(line, static_cast<__int64>(v), radix);
  }
  tThreadLine& _putOn(tThreadLine& line, int v, unsigned long radix = 10) {
    return _putOn(line, static_cast<__int64>(v), radix);
  }
  tThreadLine& _putOn(tThreadLine& line, long v, unsigned long radix = 10) {
    return _putOn(line, static_cast<__int64>(v), radix);
  }
  tThreadLine& _putOn(tThreadLine& line, unsigned __int64 v, unsigned long radix = 10) {
    if (_isWriting(line)) _putUnsigned(line, v, radix);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, __int64 v, unsigned long radix = 10) {
    if (_isWriting(line)) _putSigned(line, v, radix);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, float v) { return _putOn(line, static_cast<double>(v)); }
  tThreadLine& _putOn(tThreadLine& line, double v) {
    if (_isWriting(line)) _putDouble(line, v);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, long double v) { return _putOn(line, static_cast<double>(v)); }
  tThreadLine& _putOn(tThreadLine& line, bool v) {
    if (_isWriting(line)) _append(line, v ? "true(1)" : "false(0)", v ? 7 : 8);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, const void* p) {
    return _putOn(line, static_cast<unsigned __int64>(reinterpret_cast<std::uintptr_t>(p)), 16);
  }
  tThreadLine& _putOn(tThreadLine& line, tSSVersion v) {
    if (_isWriting(line)) _putVersion(line, v);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, tStatus2& s) { return _putOn(line, static_cast<const tStatus2&>(s)); }
  tThreadLine& _putOn(tThreadLine& line, const tStatus2& s) {
    if (_isWriting(line)) _putStatus(s);
    return line;
  }
  tThreadLine& _putOn(tThreadLine& line, tMemBlockReferenceTemplate<char>& block) {
    return _isWriting(line) ? _putOn(line, static_cast<const void*>(block.getPointer(nullptr))) : line;
  }
  tThreadLine& _putOn(tThreadLine& line, void* data, unsigned long length, unsigned long unitSize) {
    return _putOn(line, static_cast<const void*>(data), length, unitSize);
  }
  tThreadLine& _putOn(tThreadLine& line, const void* data, unsigned long length, unsigned long unitSize) {
    if (_isWriting(line) && data != nullptr && length != 0) _putDump(data, length, unitSize);
    return line;
  }
  // A suppressed line that holds no lock only clears the switch and takes the line end time,
  // inline.
  tTrace& _endOn(tThreadLine& line) {
    if (line.suppressed != 0 && line.open != tThreadLine::kNested &&
        _lineLockHolder.load(std::memory_order_relaxed) == nullptr) {
      line.suppressed = 0;
      line.open = tThreadLine::kClosed;
      _lastLineEnd = _counterSource();
      return *this;
    }
    return _endLine(line);
  }

  // putf's text on the line, for a tTraceLine.
  void _putfList(tThreadLine& line, const char* format, va_list arguments);
  // Appends length bytes to the line under the append rules (chunks of 255, flush after a
  // newline).
  void _append(tThreadLine& line, const char* text, std::size_t length);
  // The same for a text of at least one byte, whose newline the caller already knows of, on a
  // line that is written.
  void _appendRun(tThreadLine& line, const char* text, std::size_t length, bool newline);
  // The rest of _appendRun: a text that holds a newline or fills the buffer.
  void _appendRunAndSend(tThreadLine& line, const char* text, std::size_t length, bool newline);
  // Appends a NUL-terminated text (null is empty).
  void _appendText(const char* text);
  // The two texts of a prefix with what is known of them where putPrefix is called: for a literal
  // (a macro's component name and __FILE__) the compiler works out the lengths and where the
  // shown file name starts, so the line measures and searches nothing; other texts are measured
  // by the library (kUnmeasured).
  struct tPrefixTexts {
    static constexpr std::size_t kUnmeasured = ~static_cast<std::size_t>(0);
    const char* component;
    const char* file;
    std::size_t componentLength;
    std::size_t fileLength;
    std::size_t shownFileOffset;  // where the file name without its folders starts

    static tPrefixTexts of(const char* component, const char* file) {
      tPrefixTexts texts{component, file, kUnmeasured, kUnmeasured, kUnmeasured};
#if defined(__GNUC__) && defined(__OPTIMIZE__)
      if (component != nullptr && __builtin_constant_p(__builtin_strlen(component))) {
        texts.componentLength = __builtin_strlen(component);
      }
      if (file != nullptr && __builtin_constant_p(__builtin_strlen(file))) {
        const std::size_t offset = shownFileStart(file);
        if (__builtin_constant_p(offset)) {
          texts.fileLength = __builtin_strlen(file);
          texts.shownFileOffset = offset;
        }
      }
#endif
      return texts;
    }
    // The offset of the part after the last slash or backslash; a separator at the very first
    // position does not count, and a name without one is shown whole.
    static std::size_t shownFileStart(const char* file) {
      const char* const slash = std::strrchr(file, '/');
      const char* const backslash = std::strrchr(file, '\\');
      const char* const last = slash == nullptr                            ? backslash
                               : backslash == nullptr || slash > backslash ? slash
                                                                           : backslash;
      return last != nullptr && last != file ? static_cast<std::size_t>(last + 1 - file) : 0;
    }
  };
  // The work of the public operations of the same meaning, for a line that is written. Returns the
  // line begun.
  tThreadLine& _putPrefix(const tPrefixTexts& texts, tSSVersion componentVersion, unsigned int lineNumber,
                          unsigned int verbosity, tTraceType type);
  // Writes the fields, padding, bracket and indent of a line that is written.
  void _writePrefix(tThreadLine& line, const tPrefixTexts& texts, const char* componentName, const char* fileName,
                    tSSVersion componentVersion, unsigned int lineNumber, unsigned int verbosity, std::uint64_t t,
                    std::uint64_t delta, std::uint32_t width, std::uint32_t padTarget, std::uint32_t budget,
                    std::int32_t nesting);
  // The same, field by field (keeping the prefix of a call site with literal names).
  void _writePrefixFields(tThreadLine& line, const tPrefixTexts& texts, const char* componentName, const char* fileName,
                          tSSVersion componentVersion, unsigned int lineNumber, unsigned int verbosity, std::uint64_t t,
                          std::uint64_t delta, std::uint32_t width, std::uint32_t padTarget, std::uint32_t budget,
                          std::int32_t nesting);
  // The prefix switches that a kept prefix depends on, packed (tPrefixHead::layout).
  std::uint32_t _keptLayout() const {
    return tPrefixHead::kValid | _componentName << 1 | _componentVersion << 2 | _lineNumber << 3 | _fileName << 4 |
           _filePath << 5 | (_threadId | _timeStamp | _timeDelta | _verbosity) << 6 | _truncation << 7;
  }
  // Writes the padding, the closing bracket and the indent of a prefix that fits the buffer.
  static void _closePrefix(char*& p, std::size_t padding, bool fieldWritten, bool closes, std::uint64_t indent);
  tTrace& _endLine(tThreadLine& line);
  // The line a prefix begins: the thread's line, or, while that one is open (a signal handler, an
  // iTraceable that traces while it is traced), a line assembled apart and sent whole.
  tThreadLine& _beginLine() {
    tThreadLine& line = _threadLine();
    if (line.open == tThreadLine::kClosed) {
      line.open = tThreadLine::kOpen;
      return line;
    }
    return _beginNestedLine(line);
  }
  tThreadLine& _beginNestedLine(tThreadLine& line);
  void _putText(tThreadLine& line, const char* text, std::size_t length);
  void _putWide(tThreadLine& line, const std::wstring& text);
  void _putByte(tThreadLine& line, char c);
  void _putUnsigned(tThreadLine& line, unsigned __int64 v, unsigned long radix);
  void _putSigned(tThreadLine& line, __int64 v, unsigned long radix);
  void _putDouble(tThreadLine& line, double v);
  void _putVersion(tThreadLine& line, tSSVersion v);
  void _putStatus(const tStatus2& s);
  void _putDump(const void* data, unsigned long length, unsigned long unitSize);
  void _putFormatted(tThreadLine& line, const char* format, va_list arguments);
  // Builds a line prefix before it is appended.
  class tPrefixText;
  // Terminates the line buffer, sends it and starts a new chunk.
  void _flush(tThreadLine& line);
  bool _isWriting(const tThreadLine& line) const { return _enabled != 0 && line.suppressed == 0; }
  bool _isWriting() const { return _isWriting(_threadLine()); }

  // The line lock, held by this thread: acquire in putPrefix, release in endl. True when it took
  // the lock now; the thread's record then says where the line begins (component, file, lineNumber).
  // A line begun inside an open line of its own thread never waits for the lock that thread
  // holds or is taking: it goes without it.
  bool _acquireLineLock(tThreadLine& line, const char* component, const char* file, unsigned int lineNumber);
  void _releaseLineLock();
  // Sets the mutex switch while holding the lock (when it exists).
  void _setMutexSwitch(std::uint32_t on);
  // Takes the line lock: without a time limit, or bounded for the stop steps of shutDown. False
  // when the bounded wait ran out (the lock is then not held).
  // self: the calling thread's record (tLineLockWatch::currentHolder).
  bool _takeLock(iSync& lock, const void* self);
  // Turns a waiter watches the lock before it blocks in a wait.
  static constexpr unsigned int kLockSpins = 200;
  // After the spin, while the lock keeps changing hands: the waiter yields and tries again without
  // a timed wait (a kernel timer each). It blocks once one holder kept the lock for kLockStillTurns
  // yields, or after kLockWatchMs in all, so that a held-lock report comes on time. True when it
  // took the lock.
  bool _watchLock(iSync& lock);
  static constexpr unsigned int kLockStillTurns = 32;
  static constexpr unsigned int kLockWatchMs = 2;
  // Keeps the line lock (when the mutex switch is on) for a configuration step that writes its
  // own lines or changes what lines use, so that it does not cut into another thread's line.
  class tLineLockPin {
   public:
    explicit tLineLockPin(tTrace& trace);
    ~tLineLockPin();
    tLineLockPin(const tLineLockPin&) = delete;
    tLineLockPin& operator=(const tLineLockPin&) = delete;

   private:
    tTrace& _trace;
    tLineLockWatch::tHolder* _holder = nullptr;
    bool _active = false;
    bool _took = false;
    bool _wasPinned = false;
  };

  // Publishes an edited copy in place of the filter it was made from, which is retired.
  void _publishFilter(tTraceFilter* working);
  // The verbosity bounds of a filter that the verbosity alone decides, packed into one word
  // (highest << 32 | lowest), so that a line decides by them without reaching the list; every
  // verbosity passes the gate of any other filter, and its lines walk the list.
  static constexpr std::uint64_t kOpenGate = 0xFFFFFFFF00000000u;
  static std::uint64_t _verbosityGateOf(const tTraceFilter* filter);
  static bool _verbosityGateLets(std::uint64_t gate, std::uint32_t verbosity) {
    return verbosity >= static_cast<std::uint32_t>(gate) && verbosity <= static_cast<std::uint32_t>(gate >> 32);
  }

  // Measures the overheads on this trace (kernel side of calibrate).
  void _measureOverheads();

  // --- state, in the order of the trace's state table ---
  // Settings are read by lines on any thread while configuration changes them.
  std::atomic<iTraceDestination*> _destination;
  std::atomic<tTraceFilter*> _filter{nullptr};
  // Configuration's alone (push and pop run under the configuration lock, or the twin's serial
  // lock; the stop steps pop what is left); lines never read it.
  tConfigurationStack _savedConfigurations;
  tRelaxed<std::uint32_t> _enabled{1};
  tRelaxed<std::uint32_t> _componentName{1};
  tRelaxed<std::uint32_t> _componentVersion{0};
  tRelaxed<std::uint32_t> _lineNumber{1};
  tRelaxed<std::uint32_t> _fileName{1};
  tRelaxed<std::uint32_t> _filePath{0};
  tRelaxed<std::uint32_t> _timeStamp{0};
  tRelaxed<std::uint32_t> _timeDelta{0};
  tRelaxed<std::uint32_t> _verbosity{0};
  tRelaxed<std::uint32_t> _threadId{0};
  tRelaxed<std::uint32_t> _mutexEnabled{0};
  tRelaxed<std::uint32_t> _indenting{1};
  tRelaxed<std::uint32_t> _truncation{1};
  // The line suppressed switch lives in each thread's line (tThreadLine).
  tRelaxed<std::uint32_t> _minPrefixWidth{50};
  // The block nesting level lives in each thread's line (tThreadLine).
  tRelaxed<std::uint64_t> _lastLineEnd{0};
  tRelaxed<std::uint64_t> _entryOverhead{0};
  tRelaxed<std::uint64_t> _exitOverhead{0};
  tRelaxed<std::uint64_t> _plainOverhead{0};
  tRelaxed<std::uint64_t> _currentPrefixTime{0};
  std::atomic<iSync*> _mutex{nullptr};
  tRelaxed<std::uint32_t> _kernelToken[2] = {0, 0};
  // The line buffer and its write position: each thread has its own (tThreadLine), found by
  // this trace's owner number.
  const std::uint64_t _lineOwner;
  tRelaxed<std::uint64_t> _carriedDelta{0};

  // --- host and bookkeeping ---
  // Filters replaced by configuration, kept while lines may still read them. Written only by
  // configuration (one at a time: the configuration lock, or the twin's own) and by the stop
  // steps; lines never touch it.
  tRetiredSnapshots _retiredFilters;
  // The gate of the published filter, published after it.
  tRelaxed<std::uint64_t> _verbosityGate{kOpenGate};
  const char* _configVariable;
  bool _kernelSide;
  tCounterSource _counterSource;
  // The record of the thread that holds _mutex through the current line (null: none); the report
  // of a long wait reads where that line began from it.
  std::atomic<const void*> _lineLockHolder{nullptr};
  // Set by the holder while a configuration step keeps the lock across the lines it writes. Only
  // the thread that holds _mutex (the one _lineLockHolder names) reads or writes it.
  bool _lineLockPinned = false;
  // The thread that runs the stop steps (null before); lost: a bounded wait of the stop steps
  // for the lock ran out, so their later waits do not wait again.
  std::atomic<const void*> _stoppingThread{nullptr};
  std::atomic<bool> _lockLost{false};
  // Set once the saved configurations are popped: lines change nothing from then on.
  std::atomic<bool> _stopped{false};
  bool _shutDown = false;
  // Says who holds the lock to a thread that waits too long.
  tLineLockWatch _lineLockWatch;
  // Copies of the sent chunks for attached tails.
  tTraceTap _tap;
};

// tTraceLine's operations, which need the whole trace.
template <typename... tValues>
inline tTraceLine& tTraceLine::put(tValues&&... values) {
  _line = &_trace._putOn(*_line, static_cast<tValues&&>(values)...);
  return *this;
}
inline tTrace& tTraceLine::endl() { return _trace._endOn(*_line); }
inline bool tTraceLine::lineIsWritten() const { return _trace._isWriting(*_line); }
#if !TOVALU_PUTF_FORMAT_CHECK
inline tTraceLine& tTraceLine::putf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  _trace._putfList(*_line, format, arguments);
  va_end(arguments);
  return *this;
}
#endif
inline tTraceLine& tTraceLine::putfUnchecked(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  _trace._putfList(*_line, format, arguments);
  va_end(arguments);
  return *this;
}

}  // namespace nTOVAL100
