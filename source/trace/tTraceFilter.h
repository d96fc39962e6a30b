// The trace filter: an ordered list of conditions on the prefix arguments of a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../config/tRetiredSnapshots.h"
#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class tInquireWriter;

// The trace publishes a list whole: configuration edits a copy and replaces the published list,
// which lines on other threads keep reading unchanged until it is retired.
class TOVALU_API tTraceFilter : public tRetiredSnapshots::tRetirable {
 public:
  enum tField : std::uint32_t {
    kCompName = 0,
    kCompVer = 1,
    kLineNumber = 2,
    kFileName = 3,
    kThreadId = 4,
    kVerbosity = 5,
    kNoField = 0xFFFFFFFFu,
  };
  enum tOperator : std::uint32_t {
    kEqual = 0,
    kNotEqual = 1,
    kGreater = 2,
    kLess = 3,
    kGreaterEqual = 4,
    kLessEqual = 5,
    kUnrecognised = 0xFFFFFFFFu,
  };
  enum tConjunction : std::uint32_t { kNone = 0, kAnd = 1, kOr = 2 };

  // A new, empty list from the platform allocator; null when it cannot be allocated.
  static tTraceFilter* create();
  // Deletes a list from create() with all its conditions; null is ignored.
  static void destroy(tTraceFilter* filter);
  // A new list with copies of the conditions (and the failure flag) of source; null when the
  // list or any condition cannot be allocated.
  static tTraceFilter* copyOf(const tTraceFilter& source);

  // Whether a line with these prefix arguments passes (strictly left to right, no precedence).
  // The version text and the thread id are only produced when a condition asks for them.
  bool passes(const char* componentName, tSSVersion componentVersion, std::uint32_t lineNumber,
              const char* fileName, std::uint32_t verbosity) const;

  // Applies a "--filter" expression: one that does not begin with "&&" or "||" replaces the list.
  void applyExpression(const char* expression);

  // Parses operator and value from text and appends one condition (conjunction none on an
  // empty list). An unknown field does nothing; a failed allocation sets the failure flag.
  void addCondition(tConjunction conjunction, tField field, const char* text);

  // Deletes every condition of field; the first remaining condition loses its conjunction.
  void removeField(tField field);

  // Deletes every condition.
  void clear();

  // Appends the text form (" --filter \"...\"", nothing for an empty list). Conditions that no
  // expression can hold follow as " --filterhex HEX" (see addEncodedCondition).
  void appendText(tInquireWriter& writer) const;
  // Appends the condition that a "--filterhex" token describes: hexadecimal digit pairs of the
  // conjunction, the field and the condition text. A malformed token adds nothing.
  void addEncodedCondition(const char* token);
  // Appends the conditions as they are evaluated: left to right, with the parentheses that
  // grouping without precedence implies ("(a || b) && c"); a condition whose operator is not
  // recognised is marked as repeating the outcome before it.
  void appendEvaluation(tInquireWriter& writer) const;

  bool isEmpty() const;
  bool hasFailed() const;

  // Whether the verbosity alone decides the list (it is empty, or every condition bounds the
  // verbosity with "==", ">", "<", ">=" or "<=" joined by "&&"), and then whether a verbosity
  // passes. Kept up to date by every change, so a published list answers with two reads.
  bool isDecidedByVerbosity() const { return _decidedByVerbosity; }
  bool verbosityPasses(std::uint32_t verbosity) const {
    return verbosity >= _lowestVerbosity && verbosity <= _highestVerbosity;
  }
  // The bounds verbosityPasses tests (lowest > highest when no verbosity passes).
  std::uint32_t lowestVerbosity() const { return _lowestVerbosity; }
  std::uint32_t highestVerbosity() const { return _highestVerbosity; }

  // The field a filter-field option name selects exactly ("compname" ... "verbosity"), or kNoField.
  static tField fieldFromName(const char* name);

 private:
  tTraceFilter();
  ~tTraceFilter();
  struct tCondition;
  struct tLink {
    tLink* previous;
    tLink* next;
  };
  // addCondition for a text of length characters (not necessarily terminated there).
  void _addCondition(tConjunction conjunction, tField field, const char* text, std::size_t length);
  // Says what in a condition's text is not taken as written (an operator that is none, a value
  // that is not a number): value..end is the value after the operator.
  void _reportCondition(tField field, const char* text, std::size_t length, std::uint32_t op, const char* value,
                        const char* end) const;
  // Appends a condition at the end of the list.
  void _link(tLink* link);
  // Takes a condition out of the list and frees it.
  void _unlink(tLink* link);
  // Works out whether the verbosity alone decides the list, and its bounds.
  void _summarize();
  // Appends c as " --filterhex HEX".
  static void appendEncoded(tInquireWriter& writer, const tCondition& c);

  tLink _sentinel;
  // The block that holds the conditions copyOf made (null for a list built by editing).
  char* _copiedBlock = nullptr;
  char* _copiedEnd = nullptr;
  bool _failed = false;
  bool _decidedByVerbosity = true;
  std::uint32_t _lowestVerbosity = 0;
  std::uint32_t _highestVerbosity = 0xFFFFFFFFu;
};

}  // namespace nTOVAL100
