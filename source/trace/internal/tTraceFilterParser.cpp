#include "tTraceFilterParser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "../../platform/moxMemory.h"
#include "../../support/internal/tFindingsCollector.h"
#include "../../support/internal/tNumberText.h"
#include "../../support/internal/tTextWriter.h"

namespace nTOVAL100 {

const char* const tTraceFilterParser::kFieldNames[] = {"compname", "compver",  "linenumber",
                                                       "filename", "threadid", "verbosity"};
const char* const tTraceFilterParser::kOperatorTexts[] = {"==", "!=", ">", "<", ">=", "<="};

namespace {

using tField = tTraceFilter::tField;

// The order in which an abbreviated field name of an expression is matched.
const tField kAbbreviationOrder[] = {tTraceFilter::kLineNumber, tTraceFilter::kCompName,  tTraceFilter::kCompVer,
                                     tTraceFilter::kFileName,   tTraceFilter::kVerbosity, tTraceFilter::kThreadId};

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
const char* skipSpace(const char* p) {
  while (isSpace(*p)) ++p;
  return p;
}

bool isTextField(std::uint32_t field) {
  return field == tTraceFilter::kCompName || field == tTraceFilter::kCompVer || field == tTraceFilter::kFileName;
}

// The operator at the start of a condition text and how many characters it takes:
// "==" "!=" ">=" "<=", then a single ">" or "<"; anything else is unrecognised and takes none.
std::uint32_t operatorAt(const char* p, std::size_t length, std::size_t& taken) {
  taken = 2;
  if (length >= 2 && p[1] == '=') {
    if (p[0] == '=') return tTraceFilter::kEqual;
    if (p[0] == '!') return tTraceFilter::kNotEqual;
    if (p[0] == '>') return tTraceFilter::kGreaterEqual;
    if (p[0] == '<') return tTraceFilter::kLessEqual;
  }
  taken = 1;
  if (length >= 1 && p[0] == '>') return tTraceFilter::kGreater;
  if (length >= 1 && p[0] == '<') return tTraceFilter::kLess;
  taken = 0;
  return tTraceFilter::kUnrecognised;
}

}  // namespace

tTraceFilter::tField tTraceFilterParser::fieldFromName(const char* name) {
  if (name == nullptr) return tTraceFilter::kNoField;
  for (std::uint32_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
    if (std::strcmp(name, kFieldNames[i]) == 0) return static_cast<tField>(i);
  }
  return tTraceFilter::kNoField;
}

void tTraceFilterParser::_finding(const char* format, ...) {
  char text[tConfigFindings::kMaxText];
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (_findings != nullptr) _findings->findingText(text);
  else tConfigFindings::finding("%s", text);
}

unsigned long tTraceFilterParser::_findingsSoFar() const {
  return _findings != nullptr ? _findings->count() : tConfigFindings::count();
}

void tTraceFilterParser::addCondition(tTraceFilter::tConjunction conjunction, tField field, const char* text,
                                      std::size_t length) {
  if (field > tTraceFilter::kVerbosity) return;
  const char* const end = text + length;
  const char* p = text;

  std::size_t taken = 0;
  const std::uint32_t op = operatorAt(p, length, taken);
  p += taken;
  while (p < end && isSpace(*p)) ++p;

  _reportCondition(field, text, length, op, p, end);
  if (isTextField(field)) {
    _filter._addParsed(conjunction, field, op, p, static_cast<std::size_t>(end - p), 0);
  } else {
    // Both callers end the text at its length, so the parse cannot run on past the value.
    _filter._addParsed(conjunction, field, op, nullptr, 0, tNumberText::parse(p));
  }
}

void tTraceFilterParser::_reportCondition(tField field, const char* text, std::size_t length, std::uint32_t op,
                                          const char* value, const char* end) {
  using tQuoted = tConfigFindings::tQuoted;
  char condition[tConfigFindings::kMaxQuoted + 16];
  tTextWriter conditionText(condition, sizeof condition);
  conditionText.append(kFieldNames[field]);
  conditionText.append(text, length < tConfigFindings::kMaxQuoted ? length : tConfigFindings::kMaxQuoted);
  if (op == tTraceFilter::kUnrecognised) {
    std::size_t opLength = 0;
    while (opLength < length && std::strchr("=!><", text[opLength]) != nullptr && text[opLength] != '\0') ++opLength;
    char what[tConfigFindings::kMaxQuoted + 32];
    tTextWriter whatText(what, sizeof what);
    if (opLength > 0) {
      whatText.append(tQuoted(text, static_cast<unsigned int>(opLength)).text());
      whatText.appendLiteral(" is not an operator");
    } else {
      whatText.appendLiteral("no operator");
    }
    _finding("filter condition %s: %s (==, !=, >, <, >=, <=); it repeats the outcome of the condition before it%s",
             tQuoted(condition).text(), what, _filter.isEmpty() ? ", and as the first one it is false" : "");
    return;
  }
  if (isTextField(field)) return;
  // A number runs to the end of the value; a value without digits, or with more after them, is
  // read as far as it is a number.
  const char* numberEnd = nullptr;
  const std::uint32_t number = tNumberText::parse(value, &numberEnd);
  const bool digits = value < end && *value >= '0' && *value <= '9';
  if (!digits || numberEnd == nullptr || numberEnd < end) {
    _finding("filter condition %s: %s is not a number; read as %lu", tQuoted(condition).text(),
             tQuoted(value, static_cast<unsigned int>(end - value)).text(), static_cast<unsigned long>(number));
  }
}

void tTraceFilterParser::applyExpression(const char* expression) {
  if (expression == nullptr) return;
  // The expression is scanned in a copy of its own.
  const std::size_t length = std::strlen(expression);
  char* const copy = static_cast<char*>(_memNewUsingCRT(length + 1, 0, nullptr));
  if (copy == nullptr) {
    _filter._editFailed = true;
    _finding("filter expression %s is ignored: out of memory", tConfigFindings::tQuoted(expression).text());
    return;
  }
  std::memcpy(copy, expression, length + 1);

  using tQuoted = tConfigFindings::tQuoted;
  const unsigned long findingsBefore = _findingsSoFar();
  // Expressions have no quotes: a double quote is a character of a value, and one that opens
  // nothing it closes was most likely meant to group the expression.
  const char* const quote = std::strchr(expression, '"');
  if (quote != nullptr && std::strchr(quote + 1, '"') == nullptr) {
    _finding("filter expression %s: the quote opened at %s is never closed; expressions have no quotes, "
             "so it is read as an ordinary character",
             tQuoted(expression).text(), tConfigFindings::tShown(quote).text());
  }
  // A term ends the parse when something is missing; the rest of the expression is said with it.
  const auto unfinished = [this](const char* term, const char* missing) {
    _finding("filter term %s has no %s; the rest of the expression is ignored", tQuoted(term).text(), missing);
  };
  bool firstTerm = true;
  const char* p = copy;
  for (;;) {
    p = skipSpace(p);
    if (*p == '\0') break;
    const char* const term = p;
    tTraceFilter::tConjunction conjunction = tTraceFilter::kNone;
    if (p[0] == '&' && p[1] == '&') {
      conjunction = tTraceFilter::kAnd;
      p += 2;
    } else if (p[0] == '|' && p[1] == '|') {
      conjunction = tTraceFilter::kOr;
      p += 2;
    } else {
      _filter.clear();
      if (!firstTerm) {
        _finding("filter term %s has no \"&&\" or \"||\" before it, so it replaces the terms before it",
                 tQuoted(term).text());
      }
    }
    firstTerm = false;
    p = skipSpace(p);
    if (*p == '\0') {
      _finding("%s at the end of the filter expression is ignored", tQuoted(term).text());
      break;
    }

    const char* const name = p;
    while (*p != '\0' && std::strchr(" =!><", *p) == nullptr) ++p;
    if (*p == '\0') {
      unfinished(term, "operator");
      break;
    }
    const std::size_t nameLength = static_cast<std::size_t>(p - name);
    tField field = tTraceFilter::kNoField;
    for (tField candidate : kAbbreviationOrder) {
      const char* keyword = kFieldNames[candidate];
      if (nameLength <= std::strlen(keyword) && std::strncmp(keyword, name, nameLength) == 0) {
        field = candidate;
        break;
      }
    }

    p = skipSpace(p);
    if (*p == '\0') {
      unfinished(term, "operator");
      break;
    }
    const char* const op = p;
    while (*p != '\0' && std::strchr("=!><", *p) != nullptr) ++p;
    if (*p == '\0') {
      unfinished(term, "value");
      break;
    }
    p = skipSpace(p);
    if (*p == '\0') {
      unfinished(term, "value");
      break;
    }
    while (*p != '\0' && *p != ' ' && *p != '|' && *p != '&') ++p;

    if (field != tTraceFilter::kNoField) {
      // The term is ended in the copy while it is added: in a large radix "|" would count as a
      // digit and a number would run on into the next term.
      char* const valueEnd = copy + (p - copy);
      const char next = *valueEnd;
      *valueEnd = '\0';
      addCondition(conjunction, field, op, static_cast<std::size_t>(p - op));
      *valueEnd = next;
    } else {
      _finding("filter term %s is dropped: %s names no field (compname, compver, linenumber, filename, threadid, "
               "verbosity)",
               tQuoted(term, static_cast<unsigned int>(p - term)).text(),
               tQuoted(name, static_cast<unsigned int>(nameLength)).text());
    }
  }
  _memDelete(copy);
  if (_filter.isEmpty() && _findingsSoFar() != findingsBefore) {
    _finding("the filter is empty after %s: every line passes", tQuoted(expression).text());
  }
}

void tTraceFilterParser::addEncodedCondition(const char* token) {
  if (token == nullptr) return;
  const std::size_t digits = std::strlen(token);
  if (digits < 4 || digits % 2 != 0) return;
  char* const decoded = static_cast<char*>(_memNewUsingCRT(digits / 2 + 1, 0, nullptr));
  if (decoded == nullptr) {
    _filter._failed = true;
    _filter._editFailed = true;
    return;
  }
  const std::size_t textLength = digits / 2 - 2;
  // Ended at its length: a number is parsed up to the terminator.
  decoded[digits / 2] = '\0';
  if (tNumberText::decodeHex(token, digits / 2, decoded) &&
      static_cast<unsigned char>(decoded[0]) <= tTraceFilter::kOr &&
      static_cast<unsigned char>(decoded[1]) <= tTraceFilter::kVerbosity &&
      std::memchr(decoded + 2, '\0', textLength) == nullptr) {
    addCondition(static_cast<tTraceFilter::tConjunction>(decoded[0]), static_cast<tField>(decoded[1]), decoded + 2,
                 textLength);
  }
  _memDelete(decoded);
}

// The expression's value ends at a space, "|" or "&", and the quoted token that holds the
// expression at a double quote; the operator must be recognised again from the operator text and
// the start of the value.
bool tTraceFilterParser::readsBack(std::uint32_t op, const char* value) {
  if (value == nullptr) return op <= tTraceFilter::kLessEqual;  // a number, written in decimal
  if (*value == '\0' || std::strpbrk(value, " |&\"") != nullptr) return false;
  std::size_t taken = 0;
  if (op > tTraceFilter::kLessEqual) {
    // Without an operator the value itself must begin with operator characters, which an
    // expression then hands on with the value, and must not begin with an operator.
    const std::size_t marks = std::strspn(value, "=!><");
    return marks > 0 && value[marks] != '\0' && !isSpace(value[marks]) &&
           operatorAt(value, std::strlen(value), taken) == tTraceFilter::kUnrecognised;
  }
  const std::size_t operatorLength = std::strlen(kOperatorTexts[op]);
  char start[3] = {};
  std::memcpy(start, kOperatorTexts[op], operatorLength);
  start[operatorLength] = value[0];
  return operatorAt(start, operatorLength + 1, taken) == op && taken == operatorLength;
}

}  // namespace nTOVAL100
