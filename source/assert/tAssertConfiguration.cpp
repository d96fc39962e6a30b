#include "tAssertConfiguration.h"

#include <cstdlib>
#include <cstring>

#include "../config/configurationApi.h"
#include "../config/tInquireWriter.h"
#include "../config/tOptionTokens.h"
#include "../platform/moxMemory.h"

namespace nTOVAL100 {

const tAssertConfiguration::tHost tAssertConfiguration::kUserHost = {"TVL_ASSERT_CONFIG", false};

namespace {

typedef bool tAssertConfiguration::tConfigElem::*tFlag;

// The flag options, in the order the configuration text lists them.
struct tFlagOption {
  const char* option;
  tFlag flag;
};
const tFlagOption kFlagOptions[] = {
    {"--terminate", &tAssertConfiguration::tConfigElem::terminateOnViolation},
    {"--break", &tAssertConfiguration::tConfigElem::breakOnViolation},
    {"--preconditions", &tAssertConfiguration::tConfigElem::preconditions},
    {"--postconditions", &tAssertConfiguration::tConfigElem::postconditions},
    {"--classinvariants", &tAssertConfiguration::tConfigElem::classInvariants},
    {"--loopinvariants", &tAssertConfiguration::tConfigElem::loopInvariants},
    {"--checks", &tAssertConfiguration::tConfigElem::checks},
    {"--exceptions", &tAssertConfiguration::tConfigElem::exceptions},
};

const char kCategoryOption[] = "--category";

// Byte-wise comparison as strcmp does it (unsigned characters). Most names differ in their first
// byte, which is compared inline, so the lookup of every contract check rarely calls strcmp.
inline int compareNames(const char* a, const char* b) {
  if (*a != *b) return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
  return std::strcmp(a, b);
}

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A name the tokenizer would not give back as one token as it stands (empty, or with white space)
// is written in double quotes.
bool needsQuotes(const char* name) {
  if (*name == '\0') return true;
  for (const char* p = name; *p != '\0'; ++p) {
    if (isSpace(*p)) return true;
  }
  return false;
}

}  // namespace

tAssertConfiguration::tAssertConfiguration(const tHost& host)
    : _inlineEntries(), _entries(_inlineEntries), _configVariable(host.configVariable), _kernelSide(host.kernelSide) {
  // Entered in name order; the built-in names are constant text and fit the inline room.
  tConfigElem statusFlags;
  statusFlags.exceptions = false;
  tConfigElem warningFlags;
  warningFlags.breakOnViolation = false;
  _entries[_count++] = tEntry{kDefault, false, tConfigElem()};
  _entries[_count++] = tEntry{kStatusFatal, false, statusFlags};
  _entries[_count++] = tEntry{kStatusWarning, false, statusFlags};
  _entries[_count++] = tEntry{kWarning, false, warningFlags};
  _current = kDefault;
  configure();
}

tAssertConfiguration::~tAssertConfiguration() {
  while (!_saved.isEmpty()) popConfiguration();
  for (unsigned int i = 0; i < _count; ++i) {
    if (_entries[i].ownsName) _memDelete(const_cast<char*>(_entries[i].name));
  }
  if (_entries != _inlineEntries) _memDelete(_entries);
  _entries = _inlineEntries;
  _count = 0;
  _current = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The table

unsigned int tAssertConfiguration::_lowerBound(const char* category) const {
  unsigned int low = 0;
  unsigned int high = _count;
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    if (compareNames(_entries[middle].name, category) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

const tAssertConfiguration::tConfigElem* tAssertConfiguration::findCategory(const char* category) const {
  if (category == nullptr) return nullptr;
  unsigned int low = 0;
  unsigned int high = _count;
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    const int order = compareNames(_entries[middle].name, category);
    if (order == 0) return &_entries[middle].flags;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

tAssertConfiguration::tConfigElem* tAssertConfiguration::_find(const char* category) {
  return const_cast<tConfigElem*>(findCategory(category));
}

bool tAssertConfiguration::_grow() {
  if (_count < _capacity) return true;
  const unsigned int grown = _capacity * 2;
  if (grown <= _capacity) return false;  // cannot double any further
  auto* entries = static_cast<tEntry*>(_memNewUsingCRT(sizeof(tEntry) * grown, 0, nullptr));
  if (entries == nullptr) return false;
  std::memcpy(static_cast<void*>(entries), _entries, sizeof(tEntry) * _count);
  if (_entries != _inlineEntries) _memDelete(_entries);
  _entries = entries;
  _capacity = grown;
  return true;
}

void tAssertConfiguration::_insertEntry(unsigned int position, const tEntry& entry) {
  std::memmove(static_cast<void*>(_entries + position + 1), _entries + position,
               sizeof(tEntry) * (_count - position));
  _entries[position] = entry;
  ++_count;
}

const char* tAssertConfiguration::_create(const char* name, unsigned int position) {
  const std::size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(_memNewUsingCRT(length + 1, 0, nullptr));
  if (copy == nullptr) return nullptr;
  if (!_grow()) {
    _memDelete(copy);
    return nullptr;
  }
  std::memcpy(copy, name, length + 1);
  _insertEntry(position, tEntry{copy, true, tConfigElem()});
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Configuration

void tAssertConfiguration::configure(int argc, char** const argv) {
  if (argv == nullptr || argc <= 0) return;
  tFlag pendingFlag = nullptr;
  tConfigElem* pendingTarget = nullptr;
  bool categoryPending = false;

  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;  // a hole in a caller's vector names nothing

    if (pendingTarget != nullptr) {
      const bool off = std::strcmp(token, "off") == 0;
      pendingTarget->*pendingFlag = !off;
      pendingTarget = nullptr;
      if (off || std::strcmp(token, "on") == 0) continue;
      // Anything else leaves the flag on and is an option of its own.
    } else if (categoryPending) {
      categoryPending = false;
      if (std::strncmp(token, "--", 2) == 0) {
        _current = kDefault;
        continue;
      }
      const unsigned int position = _lowerBound(token);
      if (position < _count && compareNames(_entries[position].name, token) == 0) {
        _current = _entries[position].name;
      } else {
        _current = _create(token, position);  // null when it could not be entered
      }
      continue;
    }

    if (std::strcmp(token, kCategoryOption) == 0) {
      categoryPending = true;
      continue;
    }
    for (const tFlagOption& option : kFlagOptions) {
      if (std::strcmp(token, option.option) == 0) {
        pendingFlag = option.flag;
        pendingTarget = _find(_current);
        break;
      }
    }
  }
  if (pendingTarget != nullptr) pendingTarget->*pendingFlag = true;
}

void tAssertConfiguration::configure() {
  if (_configVariable == nullptr) return;
  const char* value = std::getenv(_configVariable);
  if (value == nullptr) return;
  // A private copy: applying and forwarding must see the same text.
  const std::size_t length = std::strlen(value);
  auto* text = static_cast<char*>(std::malloc(length + 1));
  if (text == nullptr) return;
  std::memcpy(text, value, length + 1);

  tConfigurable::configure(text);
  if (!_kernelSide) {
    const unsigned long handle = nTOVAL100::acquireInstance("kernel/assert");
    if (handle != 0) {
      nTOVAL100::configure(handle, text);
      nTOVAL100::releaseInstance(handle);
    }
  }
  std::free(text);
}

void tAssertConfiguration::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  tInquireWriter writer(buffer, size);
  for (unsigned int i = 0; i < _count; ++i) {
    const tEntry& entry = _entries[i];
    writer.append(" --category ");
    if (needsQuotes(entry.name)) {
      writer.append("\"");
      writer.append(entry.name);
      writer.append("\"");
    } else {
      writer.append(entry.name);
    }
    for (const tFlagOption& option : kFlagOptions) {
      writer.append(" ");
      writer.append(option.option);
      writer.append(entry.flags.*option.flag ? " on" : " off");
    }
  }
  writer.finish(needed);
}

void tAssertConfiguration::pushConfiguration() { _saved.pushInquired(*this, _current); }

void tAssertConfiguration::popConfiguration() {
  const void* tag = nullptr;
  // The saved category becomes current again only when the saved text was applied.
  if (_saved.popAndApply(*this, tag)) _current = static_cast<const char*>(tag);
}

// ---------------------------------------------------------------------------------------------
// Switches

bool tAssertConfiguration::_get(const char* category, tFlag flag) const {
  const tConfigElem* elem = findCategory(category);
  return elem != nullptr && elem->*flag;
}

void tAssertConfiguration::_set(const char* category, tFlag flag, bool on) {
  tConfigElem* elem = _find(category);
  if (elem != nullptr) elem->*flag = on;
}

#define TOVALU_ASSERT_SWITCH(query, enabler, disabler, member)                                          \
  bool tAssertConfiguration::query(const char* category) const { return _get(category, &tConfigElem::member); } \
  void tAssertConfiguration::enabler(const char* category) { _set(category, &tConfigElem::member, true); }      \
  void tAssertConfiguration::disabler(const char* category) { _set(category, &tConfigElem::member, false); }

TOVALU_ASSERT_SWITCH(terminateOnViolationIsEnabled, enableTerminateOnViolation, disableTerminateOnViolation,
                     terminateOnViolation)
TOVALU_ASSERT_SWITCH(breakOnViolationIsEnabled, enableBreakOnViolation, disableBreakOnViolation, breakOnViolation)
TOVALU_ASSERT_SWITCH(preconditionsAreEnabled, enablePreconditions, disablePreconditions, preconditions)
TOVALU_ASSERT_SWITCH(postconditionsAreEnabled, enablePostconditions, disablePostconditions, postconditions)
TOVALU_ASSERT_SWITCH(classInvariantsAreEnabled, enableClassInvariants, disableClassInvariants, classInvariants)
TOVALU_ASSERT_SWITCH(loopInvariantsAreEnabled, enableLoopInvariants, disableLoopInvariants, loopInvariants)
TOVALU_ASSERT_SWITCH(checksAreEnabled, enableChecks, disableChecks, checks)
TOVALU_ASSERT_SWITCH(exceptionsAreEnabled, enableExceptions, disableExceptions, exceptions)

#undef TOVALU_ASSERT_SWITCH

}  // namespace nTOVAL100
