// The grammar of the trace filter's texts, read into the conditions of a list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../support/internal/tConfigFindings.h"
#include "../tTraceFilter.h"

namespace nTOVAL100 {

class tFindingsCollector;

// Reads a "--filter" expression, the text of one condition (operator and value) and a
// "--filterhex" token into the conditions of a list, and says what it does not take as written:
// to the findings collector it is handed, or, without one, through the thread's collector
// (tConfigFindings) as every part that is handed none does.
class tTraceFilterParser {
 public:
  tTraceFilterParser(tTraceFilter& filter, tFindingsCollector* findings) : _filter(filter), _findings(findings) {}

  // An expression that does not begin with "&&" or "||" replaces the list.
  void applyExpression(const char* expression);
  // Parses operator and value from text (length characters, not necessarily terminated there)
  // and appends one condition (conjunction none on an empty list). An unknown field does nothing.
  void addCondition(tTraceFilter::tConjunction conjunction, tTraceFilter::tField field, const char* text,
                    std::size_t length);
  // Appends the condition a "--filterhex" token describes; a malformed token adds nothing.
  void addEncodedCondition(const char* token);

  // The name of a field ("compname" ... "verbosity") and the text of a recognised operator.
  static const char* fieldName(std::uint32_t field) { return kFieldNames[field]; }
  static const char* operatorText(std::uint32_t op) { return kOperatorTexts[op]; }
  // The field a filter-field option name selects exactly, or kNoField.
  static tTraceFilter::tField fieldFromName(const char* name);
  // Whether a condition comes back unchanged from its term in an expression (value null: a
  // number, written in decimal).
  static bool readsBack(std::uint32_t op, const char* value);

 private:
  static const char* const kFieldNames[];
  static const char* const kOperatorTexts[];

  // Says what in a condition's text is not taken as written (an operator that is none, a value
  // that is not a number): value..end is the value after the operator.
  void _reportCondition(tTraceFilter::tField field, const char* text, std::size_t length, std::uint32_t op,
                        const char* value, const char* end);
  // Reports one finding, formatted like printf.
  void _finding(const char* format, ...) TOVALU_FINDING_FORMAT(2, 3);
  // Findings reported so far (by this thread, without a collector).
  unsigned long _findingsSoFar() const;

  tTraceFilter& _filter;
  tFindingsCollector* _findings;
};

}  // namespace nTOVAL100
