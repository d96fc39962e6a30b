#include "tTraceFilter.h"

#include <cstring>
#include <new>

#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tTextWriter.h"
#include "../platform/moxMemory.h"
#include "../platform/tThreadUtility.h"
#include "../support/internal/tNumberText.h"

namespace nTOVAL100 {

// One condition; its text value (for the text fields) is stored right behind it in the same block.
struct tTraceFilter::tCondition {
  tCondition* next;  // null at the end of the chain
  std::uint32_t field;
  std::uint32_t op;
  std::uint32_t conjunction;
  std::uint32_t number;  // linenumber, threadid, verbosity
  const char* text;      // compname, compver, filename (owned: part of this block)
};

struct tTraceFilter::tChain {
  tCondition* head;
  tCondition* tail;
  std::uint32_t length;
  // The lists that hold the chain (configuration changes it on one thread at a time).
  unsigned int holders;
  // The block that holds the conditions a copy made (null when there is none): they are freed
  // with it, not one by one.
  char* copiedBlock;
  char* copiedEnd;
};

namespace {

const char* const kFieldNames[] = {"compname", "compver", "linenumber", "filename", "threadid", "verbosity"};
const char* const kOperatorTexts[] = {"==", "!=", ">", "<", ">=", "<="};
// The order in which an abbreviated field name of an expression is matched.
const tTraceFilter::tField kAbbreviationOrder[] = {tTraceFilter::kLineNumber, tTraceFilter::kCompName,
                                                   tTraceFilter::kCompVer,    tTraceFilter::kFileName,
                                                   tTraceFilter::kVerbosity,  tTraceFilter::kThreadId};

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

template <typename T>
bool compare(std::uint32_t op, const T& a, const T& b, bool& outcome) {
  switch (op) {
    case tTraceFilter::kEqual: outcome = a == b; return true;
    case tTraceFilter::kNotEqual: outcome = a != b; return true;
    case tTraceFilter::kGreater: outcome = a > b; return true;
    case tTraceFilter::kLess: outcome = a < b; return true;
    case tTraceFilter::kGreaterEqual: outcome = a >= b; return true;
    case tTraceFilter::kLessEqual: outcome = a <= b; return true;
    default: return false;
  }
}

}  // namespace

tTraceFilter::tTraceFilter() = default;

tTraceFilter::~tTraceFilter() { _leaveChain(false); }

tTraceFilter* tTraceFilter::create() {
  void* block = _memNewUsingCRT(sizeof(tTraceFilter), 0, nullptr);
  if (block == nullptr) return nullptr;
  tTraceFilter* const filter = new (block) tTraceFilter;
  filter->release = [](tRetirable* retired) { destroy(static_cast<tTraceFilter*>(retired)); };
  return filter;
}

namespace {

// Whether a condition lies in a chain's copied block (it goes with the block).
bool inBlock(const void* condition, const char* block, const char* end) {
  const auto at = reinterpret_cast<std::uintptr_t>(condition);
  return at >= reinterpret_cast<std::uintptr_t>(block) && at < reinterpret_cast<std::uintptr_t>(end);
}

}  // namespace

template <typename tVisit>
void tTraceFilter::_forEach(tVisit visit) const {
  const tCondition* c = _count > 0 ? _chain->head : nullptr;
  for (std::uint32_t i = 0; i < _count; ++i) {
    // The next pointer of the list's last condition is not read: an extension may be setting it.
    if (i > 0) c = c->next;
    visit(*c);
  }
}

bool tTraceFilter::_ownChain(std::uint32_t except) {
  // The copied conditions share one block, so that a copy costs two allocations however long the
  // list is; conditions added later have blocks of their own.
  const auto sizeOf = [](const tCondition& c) {
    const std::size_t size = sizeof(tCondition) + (c.text != nullptr ? std::strlen(c.text) + 1 : 0);
    return (size + alignof(tCondition) - 1) / alignof(tCondition) * alignof(tCondition);
  };
  std::size_t total = 0;
  _forEach([&](const tCondition& c) {
    if (c.field != except) total += sizeOf(c);
  });
  tChain* chain = nullptr;
  if (total > 0) {
    tMemBlockReferenceBase reference;
    void* const block = reference.allocate(sizeof(tChain) + total, 0, nullptr, 0, 16);
    if (block == nullptr) {
      _editFailed = true;
      return false;
    }
    chain = new (block) tChain{nullptr, nullptr, 0, 1, static_cast<char*>(block) + sizeof(tChain),
                               static_cast<char*>(block) + sizeof(tChain) + total};
    char* next = chain->copiedBlock;
    _forEach([&](const tCondition& c) {
      if (c.field == except) return;
      tCondition* const condition = new (next) tCondition(c);
      condition->next = nullptr;
      if (c.text != nullptr) {
        char* const text = next + sizeof(tCondition);
        std::memcpy(text, c.text, std::strlen(c.text) + 1);
        condition->text = text;
      }
      next += sizeOf(c);
      if (chain->tail != nullptr) chain->tail->next = condition;
      else chain->head = condition;
      chain->tail = condition;
      ++chain->length;
    });
  }
  _leaveChain(true);
  _chain = chain;
  _count = chain != nullptr ? chain->length : 0;
  _last = chain != nullptr ? chain->tail : nullptr;
  _extendedFrom = 0;
  _extendedFromLast = nullptr;
  return true;
}

void tTraceFilter::_freeFrom(const tChain& chain, tCondition* first) {
  for (tCondition* c = first; c != nullptr;) {
    tCondition* const next = c->next;
    c->~tCondition();
    // A copied condition lives in the chain's block, which goes with the chain.
    if (!inBlock(c, chain.copiedBlock, chain.copiedEnd)) _memDelete(c);
    c = next;
  }
}

void tTraceFilter::_leaveChain(bool trim) {
  tChain* const chain = _chain;
  if (chain == nullptr) return;
  _chain = nullptr;
  _count = 0;
  _last = nullptr;
  if (--chain->holders == 0) {
    _freeFrom(*chain, chain->head);
    chain->~tChain();
    _memDelete(chain);
    return;
  }
  // Shared and edited: an extension that has not been published, whose added conditions no
  // other list holds.
  if (!trim) return;
  tCondition* const kept = _extendedFromLast;
  _freeFrom(*chain, kept != nullptr ? kept->next : chain->head);
  if (kept != nullptr) kept->next = nullptr;
  else chain->head = nullptr;
  chain->tail = kept;
  chain->length = _extendedFrom;
}

tTraceFilter* tTraceFilter::copyOf(const tTraceFilter& source) {
  tTraceFilter* const copy = extensionOf(source);
  if (copy == nullptr) return nullptr;
  if (copy->_chain != nullptr && !copy->_ownChain(kNoField)) {
    destroy(copy);
    return nullptr;
  }
  return copy;
}

tTraceFilter* tTraceFilter::extensionOf(const tTraceFilter& source) {
  tTraceFilter* const extension = create();
  if (extension == nullptr) return nullptr;
  extension->_chain = source._chain;
  extension->_count = source._count;
  extension->_last = source._last;
  extension->_extendedFrom = source._count;
  extension->_extendedFromLast = source._last;
  if (extension->_chain != nullptr) ++extension->_chain->holders;
  extension->_failed = source._failed;
  extension->_decidedByVerbosity = source._decidedByVerbosity;
  extension->_lowestVerbosity = source._lowestVerbosity;
  extension->_highestVerbosity = source._highestVerbosity;
  // Only a list at the end of its chain is extended in place: the conditions behind its own are
  // then the extension's alone.
  if (source._chain != nullptr && source._count != source._chain->length && !extension->_ownChain(kNoField)) {
    destroy(extension);
    return nullptr;
  }
  return extension;
}

void tTraceFilter::destroy(tTraceFilter* filter) {
  if (filter == nullptr) return;
  filter->~tTraceFilter();
  _memDelete(filter);
}

void tTraceFilter::discard(tTraceFilter* extension) {
  if (extension == nullptr) return;
  extension->_leaveChain(true);
  destroy(extension);
}

bool tTraceFilter::isEmpty() const { return _count == 0; }
bool tTraceFilter::hasFailed() const { return _failed; }

tTraceFilter::tField tTraceFilter::fieldFromName(const char* name) {
  if (name == nullptr) return kNoField;
  for (std::uint32_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
    if (std::strcmp(name, kFieldNames[i]) == 0) return static_cast<tField>(i);
  }
  return kNoField;
}

// ---------------------------------------------------------------------------------------------
// Editing

void tTraceFilter::addCondition(tConjunction conjunction, tField field, const char* text) {
  _addCondition(conjunction, field, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

void tTraceFilter::_addCondition(tConjunction conjunction, tField field, const char* text, std::size_t length) {
  if (field > kVerbosity) return;
  const char* const end = text + length;
  const char* p = text;

  std::size_t taken = 0;
  const std::uint32_t op = operatorAt(p, length, taken);
  p += taken;
  while (p < end && isSpace(*p)) ++p;

  const bool textField = isTextField(field);
  _reportCondition(field, text, length, op, p, end);
  const std::size_t valueLength = textField ? static_cast<std::size_t>(end - p) : 0;
  tMemBlockReferenceBase reference;
  void* block = reference.allocate(sizeof(tCondition) + (textField ? valueLength + 1 : 0), 0, nullptr, 0, 16);
  if (block == nullptr) {
    _failed = true;
    _editFailed = true;
    return;
  }
  tCondition* const condition = new (block) tCondition;
  condition->next = nullptr;
  condition->field = field;
  condition->op = op;
  condition->conjunction = isEmpty() ? static_cast<std::uint32_t>(kNone) : static_cast<std::uint32_t>(conjunction);
  condition->number = 0;
  condition->text = nullptr;
  if (textField) {
    char* copy = static_cast<char*>(block) + sizeof(tCondition);
    std::memcpy(copy, p, valueLength);
    copy[valueLength] = '\0';
    condition->text = copy;
  } else {
    // Both callers end the text at its length, so the parse cannot run on past the value.
    condition->number = tNumberText::parse(p);
  }

  if (!_append(condition)) {
    condition->~tCondition();
    _memDelete(block);
    _failed = true;
    _editFailed = true;
  }
}

void tTraceFilter::_reportCondition(tField field, const char* text, std::size_t length, std::uint32_t op,
                                    const char* value, const char* end) const {
  using tQuoted = tConfigFindings::tQuoted;
  char condition[tConfigFindings::kMaxQuoted + 16];
  tTextWriter conditionText(condition, sizeof condition);
  conditionText.append(kFieldNames[field]);
  conditionText.append(text, length < tConfigFindings::kMaxQuoted ? length : tConfigFindings::kMaxQuoted);
  if (op == kUnrecognised) {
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
    tConfigFindings::finding("filter condition %s: %s (==, !=, >, <, >=, <=); it repeats the outcome of the condition "
                             "before it%s",
                             tQuoted(condition).text(), what, isEmpty() ? ", and as the first one it is false" : "");
    return;
  }
  if (isTextField(field)) return;
  // A number runs to the end of the value; a value without digits, or with more after them, is
  // read as far as it is a number.
  const char* numberEnd = nullptr;
  const std::uint32_t number = tNumberText::parse(value, &numberEnd);
  const bool digits = value < end && *value >= '0' && *value <= '9';
  if (!digits || numberEnd == nullptr || numberEnd < end) {
    tConfigFindings::finding("filter condition %s: %s is not a number; read as %lu", tQuoted(condition).text(),
                             tQuoted(value, static_cast<unsigned int>(end - value)).text(),
                             static_cast<unsigned long>(number));
  }
}

bool tTraceFilter::_append(tCondition* condition) {
  // Only the chain's end grows: a list that is not at the end of its chain (one that an
  // extension ran past) first takes a copy of its own.
  if (_chain != nullptr && _count != _chain->length && !_ownChain(kNoField)) return false;
  if (_chain == nullptr) {
    void* const block = _memNewUsingCRT(sizeof(tChain), 0, nullptr);
    if (block == nullptr) return false;
    _chain = new (block) tChain{nullptr, nullptr, 0, 1, nullptr, nullptr};
    _extendedFrom = 0;
    _extendedFromLast = nullptr;
  }
  if (_chain->tail != nullptr) _chain->tail->next = condition;
  else _chain->head = condition;
  _chain->tail = condition;
  ++_chain->length;
  _last = condition;
  ++_count;
  _summarizeNext(*condition);
  return true;
}

void tTraceFilter::removeField(tField field) {
  bool holds = false;
  _forEach([&](const tCondition& c) { holds = holds || c.field == field; });
  if (holds) {
    if (_chain->holders > 1) {
      // Shared conditions are not changed: the list takes copies of the others.
      if (!_ownChain(field)) return;
    } else {
      tCondition* previous = nullptr;
      for (tCondition* c = _chain->head; c != nullptr;) {
        tCondition* const next = c->next;
        if (c->field == field) {
          if (previous != nullptr) previous->next = next;
          else _chain->head = next;
          if (_chain->tail == c) _chain->tail = previous;
          --_chain->length;
          c->next = nullptr;
          _freeFrom(*_chain, c);
        } else {
          previous = c;
        }
        c = next;
      }
      _count = _chain->length;
      _last = _chain->tail;
    }
  }
  // (A shared first condition has none already: it is not written.)
  if (!isEmpty() && _chain->head->conjunction != kNone) _chain->head->conjunction = kNone;
  _summarize();
}

void tTraceFilter::clear() {
  if (_chain != nullptr && _chain->holders == 1) {
    // The list's own chain is kept for what comes next, emptied.
    _freeFrom(*_chain, _chain->head);
    _chain->head = _chain->tail = nullptr;
    _chain->length = 0;
    _count = 0;
    _last = nullptr;
  } else {
    _leaveChain(true);
  }
  _summarize();
}

void tTraceFilter::_summarize() {
  _decidedByVerbosity = true;
  _lowestVerbosity = 0;
  _highestVerbosity = 0xFFFFFFFFu;
  _forEach([this](const tCondition& c) { _summarizeNext(c); });
}

void tTraceFilter::_summarizeNext(const tCondition& c) {
  constexpr std::uint32_t kMost = 0xFFFFFFFFu;
  if (!_decidedByVerbosity) return;
  // The verbosities that pass form one range; lowest > highest when none does.
  bool decided = c.field == kVerbosity && c.conjunction != kOr;
  std::uint32_t lowest = _lowestVerbosity;
  std::uint32_t highest = _highestVerbosity;
  // A condition without conjunction starts the result over.
  if (c.conjunction == kNone) {
    lowest = 0;
    highest = kMost;
  }
  std::uint32_t from = 0;
  std::uint32_t to = kMost;
  switch (c.op) {
    case kEqual: from = to = c.number; break;
    case kGreater:
      if (c.number == kMost) to = 0, from = kMost;  // nothing is greater: no verbosity passes
      else from = c.number + 1;
      break;
    case kLess:
      if (c.number == 0) to = 0, from = kMost;  // nothing is less
      else to = c.number - 1;
      break;
    case kGreaterEqual: from = c.number; break;
    case kLessEqual: to = c.number; break;
    default: decided = false; break;  // "!=" splits the range; an unknown operator repeats the last outcome
  }
  if (from > lowest) lowest = from;
  if (to < highest) highest = to;
  _decidedByVerbosity = decided;
  _lowestVerbosity = decided ? lowest : 0;
  _highestVerbosity = decided ? highest : kMost;
}

void tTraceFilter::applyExpression(const char* expression) {
  if (expression == nullptr) return;
  // The expression is scanned in a copy of its own.
  const std::size_t length = std::strlen(expression);
  char* const copy = static_cast<char*>(_memNewUsingCRT(length + 1, 0, nullptr));
  if (copy == nullptr) {
    _editFailed = true;
    tConfigFindings::finding("filter expression %s is ignored: out of memory", tConfigFindings::tQuoted(expression).text());
    return;
  }
  std::memcpy(copy, expression, length + 1);

  using tQuoted = tConfigFindings::tQuoted;
  const unsigned long findingsBefore = tConfigFindings::count();
  // Expressions have no quotes: a double quote is a character of a value, and one that opens
  // nothing it closes was most likely meant to group the expression.
  const char* const quote = std::strchr(expression, '"');
  if (quote != nullptr && std::strchr(quote + 1, '"') == nullptr) {
    tConfigFindings::finding("filter expression %s: the quote opened at %s is never closed; expressions have no quotes, "
                             "so it is read as an ordinary character",
                             tQuoted(expression).text(), tConfigFindings::tShown(quote).text());
  }
  // A term ends the parse when something is missing; the rest of the expression is said with it.
  const auto unfinished = [](const char* term, const char* missing) {
    tConfigFindings::finding("filter term %s has no %s; the rest of the expression is ignored", tQuoted(term).text(),
                             missing);
  };
  bool firstTerm = true;
  const char* p = copy;
  for (;;) {
    p = skipSpace(p);
    if (*p == '\0') break;
    const char* const term = p;
    tConjunction conjunction = kNone;
    if (p[0] == '&' && p[1] == '&') {
      conjunction = kAnd;
      p += 2;
    } else if (p[0] == '|' && p[1] == '|') {
      conjunction = kOr;
      p += 2;
    } else {
      clear();
      if (!firstTerm) {
        tConfigFindings::finding("filter term %s has no \"&&\" or \"||\" before it, so it replaces the terms before it",
                                 tQuoted(term).text());
      }
    }
    firstTerm = false;
    p = skipSpace(p);
    if (*p == '\0') {
      tConfigFindings::finding("%s at the end of the filter expression is ignored", tQuoted(term).text());
      break;
    }

    const char* const name = p;
    while (*p != '\0' && std::strchr(" =!><", *p) == nullptr) ++p;
    if (*p == '\0') {
      unfinished(term, "operator");
      break;
    }
    const std::size_t nameLength = static_cast<std::size_t>(p - name);
    tField field = kNoField;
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

    if (field != kNoField) {
      // The term is ended in the copy while it is added: in a large radix "|" would count as a
      // digit and a number would run on into the next term.
      char* const valueEnd = copy + (p - copy);
      const char next = *valueEnd;
      *valueEnd = '\0';
      _addCondition(conjunction, field, op, static_cast<std::size_t>(p - op));
      *valueEnd = next;
    } else {
      tConfigFindings::finding(
          "filter term %s is dropped: %s names no field (compname, compver, linenumber, filename, threadid, verbosity)",
          tQuoted(term, static_cast<unsigned int>(p - term)).text(),
          tQuoted(name, static_cast<unsigned int>(nameLength)).text());
    }
  }
  _memDelete(copy);
  if (isEmpty() && tConfigFindings::count() != findingsBefore) {
    tConfigFindings::finding("the filter is empty after %s: every line passes", tQuoted(expression).text());
  }
}

// ---------------------------------------------------------------------------------------------
// Evaluation

bool tTraceFilter::passes(const char* componentName, tSSVersion componentVersion, std::uint32_t lineNumber,
                          const char* fileName, std::uint32_t verbosity) const {
  if (isEmpty()) return true;
  if (componentName == nullptr) componentName = "";
  if (fileName == nullptr) fileName = "";

  // Built on first use by a condition.
  char versionText[32];
  bool haveVersion = false;
  std::uint32_t threadId = 0;
  bool haveThreadId = false;

  bool result = true;
  bool last = false;
  // As _forEach walks, inline: the next pointer of the list's last condition is not read.
  const tCondition* c = _chain->head;
  for (std::uint32_t i = 0; i < _count; ++i) {
    if (i > 0) c = c->next;
    bool outcome = last;
    switch (c->field) {
      case kCompName:
      case kCompVer:
      case kFileName: {
        const char* operand = componentName;
        if (c->field == kFileName) {
          operand = fileName;
        } else if (c->field == kCompVer) {
          if (!haveVersion) {
            componentVersion.toStringInterface(versionText, sizeof versionText);
            haveVersion = true;
          }
          operand = versionText;
        }
        const int order = std::strcmp(operand, c->text);
        if (!compare(c->op, order, 0, outcome)) outcome = last;
        break;
      }
      default: {
        std::uint32_t operand = verbosity;
        if (c->field == kLineNumber) {
          operand = lineNumber;
        } else if (c->field == kThreadId) {
          if (!haveThreadId) {
            threadId = static_cast<std::uint32_t>(tThreadUtility::getCurrentThreadId() & 0xFFFFFFFFu);
            haveThreadId = true;
          }
          operand = threadId;
        }
        if (!compare(c->op, operand, c->number, outcome)) outcome = last;
        break;
      }
    }
    last = outcome;
    if (c->conjunction == kAnd) result = result && outcome;
    else if (c->conjunction == kOr) result = result || outcome;
    else result = outcome;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Text form

namespace {

// Whether a condition comes back unchanged from its term in an expression: the field name, the
// operator text and the value. The expression's value ends at a space, "|" or "&", and the
// quoted token that holds the expression at a double quote; the operator must be recognised
// again from the operator text and the start of the value.
bool termGivesBack(std::uint32_t op, const char* value) {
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

}  // namespace

void tTraceFilter::appendText(tTextWriter& writer) const {
  if (isEmpty()) return;
  // Conditions that an expression gives back are written as one; any other (a value with a
  // space, "|", "&" or a double quote, an empty value, an unrecognised operator) is written after
  // "--filterhex", so that the text always re-creates the list as it is.
  bool inExpression = false;
  bool first = true;
  _forEach([&](const tCondition& condition) {
    const tCondition* const c = &condition;
    const bool atFirst = first;
    first = false;
    if (termGivesBack(c->op, c->text)) {
      if (!inExpression) {
        writer.append(" --filter \"");
        inExpression = true;
        // A later expression extends the list: it begins with its conjunction.
        if (c->conjunction == kAnd) writer.append("&& ");
        else if (c->conjunction == kOr) writer.append("|| ");
      } else if (c->conjunction == kAnd) {
        writer.append(" && ");
      } else if (c->conjunction == kOr) {
        writer.append(" || ");
      }
      writer.append(kFieldNames[c->field]);
      if (c->op <= kLessEqual) writer.append(kOperatorTexts[c->op]);
      if (c->text != nullptr) writer.append(c->text);
      else writer.appendDecimal(c->number);
      return;
    }
    if (inExpression) writer.append("\"");
    inExpression = false;
    // A bare "--filter" empties the list before its first condition.
    if (atFirst) writer.append(" --filter");
    appendEncoded(writer, *c);
  });
  if (inExpression) writer.append("\"");
}

void tTraceFilter::appendEncoded(tTextWriter& writer, const tCondition& c) {
  // Conjunction, field and the condition text as pairs of hexadecimal digits. The text is the
  // operator, a space and the value: the space keeps a value that begins like an operator from
  // being read as one, and is skipped again when the text is parsed.
  const auto hex = [&writer](unsigned char byte) { writer.append(&nNumberTextTables::kHexPairs.upper[2 * byte], 2); };
  writer.append(" --filterhex ");
  hex(static_cast<unsigned char>(c.conjunction));
  hex(static_cast<unsigned char>(c.field));
  if (c.op <= kLessEqual) {
    for (const char* p = kOperatorTexts[c.op]; *p != '\0'; ++p) hex(static_cast<unsigned char>(*p));
  }
  hex(' ');
  char number[tNumberText::kTextSize];
  const char* value = c.text;
  if (value == nullptr) {
    number[tNumberText::format(c.number, 10, number)] = '\0';
    value = number;
  }
  for (const char* p = value; *p != '\0'; ++p) hex(static_cast<unsigned char>(*p));
}

void tTraceFilter::addEncodedCondition(const char* token) {
  if (token == nullptr) return;
  const std::size_t digits = std::strlen(token);
  if (digits < 4 || digits % 2 != 0) return;
  char* const decoded = static_cast<char*>(_memNewUsingCRT(digits / 2 + 1, 0, nullptr));
  if (decoded == nullptr) {
    _failed = true;
    _editFailed = true;
    return;
  }
  const std::size_t textLength = digits / 2 - 2;
  // Ended at its length: a number is parsed up to the terminator.
  decoded[digits / 2] = '\0';
  if (tNumberText::decodeHex(token, digits / 2, decoded) && static_cast<unsigned char>(decoded[0]) <= kOr &&
      static_cast<unsigned char>(decoded[1]) <= kVerbosity && std::memchr(decoded + 2, '\0', textLength) == nullptr) {
    _addCondition(static_cast<tConjunction>(decoded[0]), static_cast<tField>(decoded[1]), decoded + 2, textLength);
  }
  _memDelete(decoded);
}

void tTraceFilter::appendEvaluation(tTextWriter& writer) const {
  if (isEmpty()) {
    writer.append("empty: every line passes");
    return;
  }
  // One opening parenthesis for every change of conjunction, closed where the change happens.
  std::uint32_t previous = kNone;
  bool first = true;
  _forEach([&](const tCondition& c) {
    // The first condition has no conjunction.
    if (first) {
      first = false;
      return;
    }
    if (previous != kNone && c.conjunction != previous) writer.append("(");
    previous = c.conjunction;
  });
  previous = kNone;
  first = true;
  _forEach([&](const tCondition& condition) {
    const tCondition* const c = &condition;
    const bool atFirst = first;
    first = false;
    if (!atFirst) {
      if (previous != kNone && c->conjunction != previous) writer.append(")");
      writer.append(c->conjunction == kOr ? " || " : " && ");
      previous = c->conjunction;
    }
    writer.append(kFieldNames[c->field]);
    if (c->op <= kLessEqual) {
      writer.append(kOperatorTexts[c->op]);
    } else {
      writer.append(" (no operator) ");
    }
    if (c->text != nullptr) writer.append(c->text);
    else writer.appendDecimal(c->number);
    if (c->op > kLessEqual) writer.append(" [repeats the outcome before it]");
  });
}

}  // namespace nTOVAL100
