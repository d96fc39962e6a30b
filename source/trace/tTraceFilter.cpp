#include "tTraceFilter.h"

#include <cstring>
#include <new>

#include "../support/internal/tTextWriter.h"
#include "../platform/moxMemory.h"
#include "../platform/tThreadUtility.h"
#include "../support/internal/tNumberText.h"
#include "internal/tTraceFilterParser.h"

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
    chain = new (block) tChain{nullptr,
                               nullptr,
                               0,
                               1,
                               static_cast<char*>(block) + sizeof(tChain),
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

tTraceFilter::tField tTraceFilter::fieldFromName(const char* name) { return tTraceFilterParser::fieldFromName(name); }

// ---------------------------------------------------------------------------------------------
// Editing

void tTraceFilter::addCondition(tConjunction conjunction, tField field, const char* text) {
  tTraceFilterParser(*this, nullptr)
      .addCondition(conjunction, field, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

void tTraceFilter::addCondition(tConjunction conjunction, tField field, const char* text,
                                tFindingsCollector& findings) {
  tTraceFilterParser(*this, &findings)
      .addCondition(conjunction, field, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

void tTraceFilter::_addParsed(tConjunction conjunction, tField field, std::uint32_t op, const char* text,
                              std::size_t textLength, std::uint32_t number) {
  tMemBlockReferenceBase reference;
  void* block = reference.allocate(sizeof(tCondition) + (text != nullptr ? textLength + 1 : 0), 0, nullptr, 0, 16);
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
  condition->number = number;
  condition->text = nullptr;
  if (text != nullptr) {
    char* copy = static_cast<char*>(block) + sizeof(tCondition);
    std::memcpy(copy, text, textLength);
    copy[textLength] = '\0';
    condition->text = copy;
  }

  if (!_append(condition)) {
    condition->~tCondition();
    _memDelete(block);
    _failed = true;
    _editFailed = true;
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
  tTraceFilterParser(*this, nullptr).applyExpression(expression);
}

void tTraceFilter::applyExpression(const char* expression, tFindingsCollector& findings) {
  tTraceFilterParser(*this, &findings).applyExpression(expression);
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
    if (tTraceFilterParser::readsBack(c->op, c->text)) {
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
      writer.append(tTraceFilterParser::fieldName(c->field));
      if (c->op <= kLessEqual) writer.append(tTraceFilterParser::operatorText(c->op));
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
    for (const char* p = tTraceFilterParser::operatorText(c.op); *p != '\0'; ++p) hex(static_cast<unsigned char>(*p));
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
  tTraceFilterParser(*this, nullptr).addEncodedCondition(token);
}

void tTraceFilter::addEncodedCondition(const char* token, tFindingsCollector& findings) {
  tTraceFilterParser(*this, &findings).addEncodedCondition(token);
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
    writer.append(tTraceFilterParser::fieldName(c->field));
    if (c->op <= kLessEqual) {
      writer.append(tTraceFilterParser::operatorText(c->op));
    } else {
      writer.append(" (no operator) ");
    }
    if (c->text != nullptr) writer.append(c->text);
    else writer.appendDecimal(c->number);
    if (c->op > kLessEqual) writer.append(" [repeats the outcome before it]");
  });
}

}  // namespace nTOVAL100
