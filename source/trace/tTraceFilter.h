// The trace filter: an ordered list of conditions on the prefix arguments of a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../support/tRetiredSnapshots.h"
#include "../platform/tSSVersion.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class tFindingsCollector;
class tTextWriter;

// The trace publishes a list whole and never changes a published list: configuration edits an
// extension of it (a list that shares its conditions and may add more behind them, which no
// reader of the published list ever reaches) or, for an edit that removes conditions, a list of
// its own, and replaces the published list with it; lines on other threads keep reading the old
// one unchanged until it is retired. A run of edits that only adds conditions so costs what it
// adds, however long the list is.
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
  // A new list with the conditions (and the failure flag) of source, sharing them: one small
  // allocation however long source is; null when it cannot be allocated. Conditions it adds go
  // behind those of source, where readers of source never look; an edit that removes conditions
  // gives it a list of its own. source must stay unchanged while the extension lives, and the
  // extension is either published in its place or given up with discard().
  static tTraceFilter* extensionOf(const tTraceFilter& source);
  // Deletes an extension that was not published, with the conditions it added; null is ignored.
  static void discard(tTraceFilter* extension);

  // Whether a line with these prefix arguments passes (strictly left to right, no precedence).
  // The version text and the thread id are only produced when a condition asks for them.
  bool passes(const char* componentName, tSSVersion componentVersion, std::uint32_t lineNumber, const char* fileName,
              std::uint32_t verbosity) const;

  // Applies a "--filter" expression: one that does not begin with "&&" or "||" replaces the list.
  // What it does not take as written is said to findings, or without them through the thread's
  // collector of configuration findings.
  void applyExpression(const char* expression);
  void applyExpression(const char* expression, tFindingsCollector& findings);

  // Parses operator and value from text and appends one condition (conjunction none on an
  // empty list). An unknown field does nothing; a failed allocation sets the failure flag.
  void addCondition(tConjunction conjunction, tField field, const char* text);
  void addCondition(tConjunction conjunction, tField field, const char* text, tFindingsCollector& findings);

  // Deletes every condition of field; the first remaining condition loses its conjunction.
  void removeField(tField field);

  // Deletes every condition.
  void clear();

  // Appends the text form (" --filter \"...\"", nothing for an empty list). Conditions that no
  // expression can hold follow as " --filterhex HEX" (see addEncodedCondition).
  void appendText(tTextWriter& writer) const;
  // Appends the condition that a "--filterhex" token describes: hexadecimal digit pairs of the
  // conjunction, the field and the condition text. A malformed token adds nothing.
  void addEncodedCondition(const char* token);
  void addEncodedCondition(const char* token, tFindingsCollector& findings);
  // Appends the conditions as they are evaluated: left to right, with the parentheses that
  // grouping without precedence implies ("(a || b) && c"); a condition whose operator is not
  // recognised is marked as repeating the outcome before it.
  void appendEvaluation(tTextWriter& writer) const;

  bool isEmpty() const;
  bool hasFailed() const;
  // Whether an edit of this list could not be made as asked since it was made: a condition that
  // could not be allocated, an expression that could not be copied, a list of its own that could
  // not be made.
  bool anEditFailed() const { return _editFailed; }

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
  // The grammar of the filter's texts, which adds the conditions it reads.
  friend class tTraceFilterParser;

  tTraceFilter();
  ~tTraceFilter();
  struct tCondition;
  // The conditions of a list, in order, shared by the lists extended from it: each of them holds
  // the first of the conditions (its count), so the chain only grows at its end while shared.
  struct tChain;
  // Appends a parsed condition: the value of a text field (text, textLength characters) or a
  // number (text null). A failed allocation sets the failure flag.
  void _addParsed(tConjunction conjunction, tField field, std::uint32_t op, const char* text, std::size_t textLength,
                  std::uint32_t number);
  // Appends a condition at the end of the list; false when a chain for it could not be made.
  bool _append(tCondition* condition);
  // Gives up the list's hold on its chain: the last holder frees it; an extension that still
  // shares it first frees the conditions it added (trim), which no other list holds.
  void _leaveChain(bool trim);
  // Frees first and the conditions that follow it in chain.
  static void _freeFrom(const tChain& chain, tCondition* first);
  // Makes the chain the list's own, with copies of its conditions except those of field except
  // (kNoField: all); false when the copy could not be allocated (the list is then unchanged).
  bool _ownChain(std::uint32_t except);
  // Calls visit(condition) for the list's conditions in order. The walk never reads past the
  // list's last condition, where an extension may be adding more.
  template <typename tVisit>
  void _forEach(tVisit visit) const;
  // Works out whether the verbosity alone decides the list, and its bounds, from the start.
  void _summarize();
  // Takes one more condition into that summary (the summary folds over the list in order).
  void _summarizeNext(const tCondition& condition);
  // Appends c as " --filterhex HEX".
  static void appendEncoded(tTextWriter& writer, const tCondition& c);

  tChain* _chain = nullptr;     // null while the list has no chain (no condition was ever added)
  std::uint32_t _count = 0;     // the first _count conditions of the chain are this list's
  tCondition* _last = nullptr;  // the last of them
  // For an extension that shares its chain: the conditions it began with (those it adds follow).
  std::uint32_t _extendedFrom = 0;
  tCondition* _extendedFromLast = nullptr;
  bool _failed = false;
  bool _editFailed = false;
  bool _decidedByVerbosity = true;
  std::uint32_t _lowestVerbosity = 0;
  std::uint32_t _highestVerbosity = 0xFFFFFFFFu;
};

}  // namespace nTOVAL100
