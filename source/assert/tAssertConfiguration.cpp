#include "tAssertConfiguration.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "../config/configurationApi.h"
#include "../config/tConfigFindings.h"
#include "../config/tInquireWriter.h"
#include "../config/tOptionTokens.h"
#include "../platform/moxMemory.h"
#include "../trace/tNumberText.h"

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

constexpr unsigned int kFlagCount = sizeof kFlagOptions / sizeof kFlagOptions[0];

const char kCategoryOption[] = "--category";
const char kCategoryHexOption[] = "--categoryhex";

// Byte-wise comparison as strcmp does it (unsigned characters). Most names differ in their first
// byte, which is compared inline, so the lookup of every contract check rarely calls strcmp.
inline int compareNames(const char* a, const char* b) {
  if (*a != *b) return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
  return std::strcmp(a, b);
}

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// How a name is written so that the tokenizer gives it back as it is: as it stands when it is a
// token of its own (not empty, no white space, no opening double quote), in double quotes when it
// holds no double quote, and otherwise (only a caller's argument vector can make such a name) in
// hexadecimal after kCategoryHexOption. A name that begins with "--" (only kCategoryHexOption
// makes one) is hexadecimal too: as a token after kCategoryOption it would select "default".
enum class tNameForm { kPlain, kQuoted, kHex };

tNameForm nameForm(const char* name) {
  bool space = false;
  bool quote = false;
  for (const char* p = name; *p != '\0'; ++p) {
    space = space || isSpace(*p);
    quote = quote || *p == '"';
  }
  if (std::strncmp(name, "--", 2) == 0) return tNameForm::kHex;
  if (*name != '\0' && *name != '"' && !space) return tNameForm::kPlain;
  return quote ? tNameForm::kHex : tNameForm::kQuoted;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The name a hexadecimal token spells, in a buffer from the platform allocator; null when the
// token is not an even number of hexadecimal digits of non-zero bytes, or memory ran out.
char* decodeHexName(const char* token) {
  const std::size_t digits = std::strlen(token);
  if (digits % 2 != 0) return nullptr;
  auto* name = static_cast<char*>(_memNewUsingCRT(digits / 2 + 1, 0, nullptr));
  if (name == nullptr) return nullptr;
  for (std::size_t i = 0; i < digits / 2; ++i) {
    const int high = hexDigit(token[2 * i]);
    const int low = hexDigit(token[2 * i + 1]);
    if (high < 0 || low < 0 || (high | low) == 0) {
      _memDelete(name);
      return nullptr;
    }
    name[i] = static_cast<char>(high * 16 + low);
  }
  name[digits / 2] = '\0';
  return name;
}

std::uint8_t switchBits(const tAssertConfiguration::tConfigElem& elem) {
  std::uint8_t bits = 0;
  for (unsigned int i = 0; i < kFlagCount; ++i) {
    if (elem.*kFlagOptions[i].flag) bits = static_cast<std::uint8_t>(bits | (1u << i));
  }
  return bits;
}

// The eight switches of every switch byte, one bool a byte in the order of tConfigElem (which is
// also the bit order of kFlagOptions), so that a lookup copies them with one load.
struct tSwitchSpread {
  std::uint8_t spread[256][8];
  constexpr tSwitchSpread() : spread() {
    for (unsigned int bits = 0; bits < 256; ++bits) {
      for (unsigned int i = 0; i < 8; ++i) spread[bits][i] = (bits >> i) & 1u;
    }
  }
};
constexpr tSwitchSpread kSwitchSpread;

tAssertConfiguration::tConfigElem switchesOf(std::uint8_t bits) {
  static_assert(sizeof(tAssertConfiguration::tConfigElem) == 8 &&
                    std::is_trivially_copyable<tAssertConfiguration::tConfigElem>::value,
                "tConfigElem is the eight switches, one bool each");
  using tElem = tAssertConfiguration::tConfigElem;
  static_assert(offsetof(tElem, terminateOnViolation) == 0 && offsetof(tElem, breakOnViolation) == 1 &&
                    offsetof(tElem, preconditions) == 2 && offsetof(tElem, postconditions) == 3 &&
                    offsetof(tElem, classInvariants) == 4 && offsetof(tElem, loopInvariants) == 5 &&
                    offsetof(tElem, checks) == 6 && offsetof(tElem, exceptions) == 7,
                "the switches lie in the bit order of kFlagOptions");
  tElem elem;
  std::memcpy(&elem, kSwitchSpread.spread[bits], sizeof elem);
  return elem;
}

}  // namespace

tAssertConfiguration::tAssertConfiguration(const tHost& host)
    : _configVariable(host.configVariable), _kernelSide(host.kernelSide) {
  // In name order; the built-in names are constant text, and their table needs no allocation.
  tConfigElem statusFlags;
  statusFlags.exceptions = false;
  tConfigElem warningFlags;
  warningFlags.breakOnViolation = false;
  const struct {
    const char* name;
    tConfigElem flags;
  } builtIn[kBuiltInCount] = {
      {kDefault, tConfigElem()}, {kStatusFatal, statusFlags}, {kStatusWarning, statusFlags}, {kWarning, warningFlags}};
  for (unsigned int i = 0; i < kBuiltInCount; ++i) {
    _builtIn[i].name = builtIn[i].name;
    _builtIn[i].switches.store(switchBits(builtIn[i].flags), std::memory_order_relaxed);
    _builtInSlots[i] = tSlot{_builtIn[i].name, &_builtIn[i]};
  }
  _builtInTable.release = [](tRetiredSnapshots::tRetirable*) {};  // part of this object
  _builtInTable.count = kBuiltInCount;
  _builtInTable.slots = _builtInSlots;
  _table.store(&_builtInTable, std::memory_order_release);
  _current = kDefault;
  configure();
}

tAssertConfiguration::~tAssertConfiguration() {
  while (!_saved.isEmpty()) popConfiguration();
  _retiredTables.releaseAll();
  const tTable* const table = _table.exchange(&_builtInTable, std::memory_order_acq_rel);
  // Categories are never removed, so the last table holds every created one.
  for (unsigned int i = 0; i < table->count; ++i) {
    tCategory* const category = table->slots[i].category;
    if (category < _builtIn || category >= _builtIn + kBuiltInCount) {
      category->~tCategory();
      _memDelete(category);
    }
  }
  if (table != &_builtInTable) _memDelete(const_cast<tTable*>(table));
  _current = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The table

unsigned int tAssertConfiguration::_lowerBound(const tTable& table, const char* category) {
  unsigned int low = 0;
  unsigned int high = table.count;
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    if (compareNames(table.slots[middle].name, category) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

const tAssertConfiguration::tCategory* tAssertConfiguration::_findIn(const tTable& table, const char* category) {
  if (category == nullptr) return nullptr;
  unsigned int low = 0;
  unsigned int high = table.count;
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    const tSlot& slot = table.slots[middle];
    const int order = compareNames(slot.name, category);
    if (order == 0) return slot.category;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

const tAssertConfiguration::tCategory* tAssertConfiguration::_find(const char* category) const {
  // One load of the published table; it does not change while it is searched.
  return _findIn(*_table.load(std::memory_order_acquire), category);
}

bool tAssertConfiguration::findCategory(const char* category, tConfigElem& switches) const {
  const tCategory* const entry = _find(category);
  if (entry == nullptr) return false;
  switches = switchesOf(entry->switches.load(std::memory_order_relaxed));
  return true;
}

const tAssertConfiguration::tTable& tAssertConfiguration::_editedTable() const {
  return _working != nullptr ? *_working : *_table.load(std::memory_order_acquire);
}

const char* tAssertConfiguration::_create(const char* name, unsigned int position) {
  const tTable& table = _editedTable();
  if (table.count == ~0u) return nullptr;
  const std::size_t length = std::strlen(name);
  // The category and its name in one block.
  void* block = _memNewUsingCRT(sizeof(tCategory) + length + 1, 0, nullptr);
  if (block == nullptr) return nullptr;
  const unsigned int count = table.count + 1;
  if (_working == nullptr || count > _workingCapacity) {
    // The working table grows by half, so that a text creating many categories copies little.
    const unsigned int extra = table.count / 2 < ~0u - count ? table.count / 2 : ~0u - count;
    const unsigned int capacity = count + extra;
    void* tableBlock = _memNewUsingCRT(sizeof(tTable) + sizeof(tSlot) * capacity, 0, nullptr);
    if (tableBlock == nullptr) {
      _memDelete(block);
      return nullptr;
    }
    tTable* const grown = new (tableBlock) tTable;
    grown->release = [](tRetiredSnapshots::tRetirable* retired) {
      tTable* const old = static_cast<tTable*>(retired);
      old->~tTable();
      _memDelete(old);
    };
    grown->count = table.count;
    grown->slots = reinterpret_cast<tSlot*>(static_cast<char*>(tableBlock) + sizeof(tTable));
    std::memcpy(static_cast<void*>(grown->slots), table.slots, sizeof(tSlot) * table.count);
    // A working table that was never published has no reader.
    if (_working != nullptr) grown->release(_working);
    _working = grown;
    _workingCapacity = capacity;
  }
  char* const copy = static_cast<char*>(block) + sizeof(tCategory);
  std::memcpy(copy, name, length + 1);
  tCategory* const category = new (block) tCategory;
  category->name = copy;
  category->switches.store(switchBits(tConfigElem()), std::memory_order_relaxed);

  // Not yet published: it can be changed in place.
  std::memmove(static_cast<void*>(_working->slots + position + 1), _working->slots + position,
               sizeof(tSlot) * (_working->count - position));
  _working->slots[position] = tSlot{copy, category};
  _working->count = count;
  return copy;
}

void tAssertConfiguration::_publishWorkingTable() {
  if (_working == nullptr) return;
  const tTable* const old = _table.exchange(_working, std::memory_order_acq_rel);
  _working = nullptr;
  _workingCapacity = 0;
  if (old != &_builtInTable) _retiredTables.retire(const_cast<tTable*>(old));
}

// ---------------------------------------------------------------------------------------------
// Configuration

const char* tAssertConfiguration::_select(const char* name) {
  const tTable& table = _editedTable();
  const unsigned int position = _lowerBound(table, name);
  if (position < table.count && compareNames(table.slots[position].name, name) == 0) {
    return table.slots[position].name;
  }
  return _create(name, position);  // null when it could not be entered
}

void tAssertConfiguration::configure(int argc, char** const argv) {
  if (argv == nullptr || argc <= 0) return;
  // The twin's own configuration was given its text where the library said what it found in it.
  const tConfigFindings::tSilence silence(_kernelSide);
  const tConfigFindings::tSource source("tAssertConfiguration::configure", true);
  const bool describe = tConfigFindings::effectsWanted();
  using tQuoted = tConfigFindings::tQuoted;
  unsigned int pendingBit = 0;
  tCategory* pendingTarget = nullptr;
  bool categoryPending = false;
  bool hexPending = false;  // the pending name is written in hexadecimal

  const auto describeFlag = [&](const char* value, bool on) {
    if (describe) {
      tConfigFindings::effect("%s%s%s: %s of category %s %s", kFlagOptions[pendingBit].option, value[0] != '\0' ? " " : "",
                              value, kFlagOptions[pendingBit].option + 2, tQuoted(pendingTarget->name).text(),
                              on ? "on" : "off");
    }
  };

  for (int i = 0; i < argc; ++i) {
    const char* token = argv[i];
    if (token == nullptr) continue;  // a hole in a caller's vector names nothing
    const bool isOption = std::strncmp(token, "--", 2) == 0;

    if (pendingTarget != nullptr) {
      const bool off = std::strcmp(token, "off") == 0;
      _setSwitch(*pendingTarget, pendingBit, !off);
      if (off || std::strcmp(token, "on") == 0) {
        describeFlag(token, !off);
        pendingTarget = nullptr;
        continue;
      }
      // Anything else leaves the flag on and is an option of its own; a token that is no option
      // is ignored as such.
      describeFlag("", true);
      if (!isOption) {
        tConfigFindings::finding("%s %s: neither \"on\" nor \"off\"; %s of category %s is switched on and %s is ignored",
                                 kFlagOptions[pendingBit].option, tQuoted(token).text(),
                                 kFlagOptions[pendingBit].option + 2, tQuoted(pendingTarget->name).text(),
                                 tQuoted(token).text());
        pendingTarget = nullptr;
        continue;
      }
      pendingTarget = nullptr;
    } else if (categoryPending) {
      categoryPending = false;
      const char* const option = hexPending ? kCategoryHexOption : kCategoryOption;
      if (isOption) {
        _current = kDefault;
        tConfigFindings::finding("%s without a name: \"default\" becomes current and %s is taken for the name, not read as an option",
                                 option, tQuoted(token).text());
        continue;
      }
      char* const decoded = hexPending ? decodeHexName(token) : nullptr;
      const char* const name = hexPending ? decoded : token;
      if (name == nullptr) {
        // A token that spells no name leaves no category current.
        _current = nullptr;
        tConfigFindings::finding("%s %s: not the hexadecimal bytes of a name; no category is current until the next %s",
                                 option, tQuoted(token).text(), kCategoryOption);
        continue;
      }
      const bool existed = _findIn(_editedTable(), name) != nullptr;
      _current = _select(name);
      if (_current == nullptr) {
        tConfigFindings::finding("%s %s: the category could not be entered (out of memory); flags are ignored until the next %s",
                                 option, tQuoted(token).text(), kCategoryOption);
      } else if (describe) {
        tConfigFindings::effect("%s %s: %s category %s", option, token, existed ? "selects the" : "creates the",
                                tQuoted(_current).text());
      }
      _memDelete(decoded);
      continue;
    }

    if (std::strcmp(token, kCategoryOption) == 0 || std::strcmp(token, kCategoryHexOption) == 0) {
      categoryPending = true;
      hexPending = token[sizeof kCategoryOption - 1] != '\0';
      continue;
    }
    bool flag = false;
    for (unsigned int bit = 0; bit < kFlagCount; ++bit) {
      if (std::strcmp(token, kFlagOptions[bit].option) == 0) {
        flag = true;
        pendingBit = bit;
        pendingTarget = const_cast<tCategory*>(_findIn(_editedTable(), _current));
        if (pendingTarget == nullptr) {
          tConfigFindings::finding("%s is ignored: no category is current (the last category named could not be entered)",
                                   token);
        }
        break;
      }
    }
    if (flag) continue;
    if (isOption) {
      tConfigFindings::finding("unknown option %s is ignored", tQuoted(token).text());
    } else {
      tConfigFindings::finding("%s is ignored: no option takes it", tQuoted(token).text());
    }
  }
  if (pendingTarget != nullptr) {
    _setSwitch(*pendingTarget, pendingBit, true);
    describeFlag("", true);
  }
  if (categoryPending) {
    tConfigFindings::finding("%s without a name at the end is ignored", hexPending ? kCategoryHexOption : kCategoryOption);
  }
  // The categories this text created become visible together, in one new table.
  _publishWorkingTable();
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

  {
    const tConfigFindings::tSource source(_configVariable);
    tConfigurable::configure(text);
  }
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
  const tTable* const table = _table.load(std::memory_order_acquire);
  for (unsigned int i = 0; i < table->count; ++i) {
    const tCategory& entry = *table->slots[i].category;
    const std::uint8_t switches = entry.switches.load(std::memory_order_relaxed);
    switch (nameForm(entry.name)) {
      case tNameForm::kPlain:
        writer.append(" --category ");
        writer.append(entry.name);
        break;
      case tNameForm::kQuoted:
        writer.append(" --category \"");
        writer.append(entry.name);
        writer.append("\"");
        break;
      case tNameForm::kHex:
        writer.append(" ");
        writer.append(kCategoryHexOption);
        writer.append(" ");
        for (const char* p = entry.name; *p != '\0'; ++p) {
          const unsigned int byte = static_cast<unsigned char>(*p);
          writer.append(&nNumberTextTables::kHexPairs.upper[2 * byte], 2);
        }
        break;
    }
    for (unsigned int bit = 0; bit < kFlagCount; ++bit) {
      writer.append(" ");
      writer.append(kFlagOptions[bit].option);
      writer.append((switches & (1u << bit)) != 0 ? " on" : " off");
    }
  }
  writer.finish(needed);
}

void tAssertConfiguration::pushConfiguration() { _saved.pushInquired(*this, _current); }

void tAssertConfiguration::popConfiguration() {
  const tConfigFindings::tSource source("tAssertConfiguration::popConfiguration", true);
  const void* tag = nullptr;
  // The saved category becomes current again only when the saved text was applied.
  if (_saved.popAndApply(*this, tag)) _current = static_cast<const char*>(tag);
}

// ---------------------------------------------------------------------------------------------
// Switches

bool tAssertConfiguration::_get(const char* category, unsigned int bit) const {
  const tCategory* const entry = _find(category);
  return entry != nullptr && (entry->switches.load(std::memory_order_relaxed) & (1u << bit)) != 0;
}

void tAssertConfiguration::_setSwitch(tCategory& category, unsigned int bit, bool on) {
  // One store of the whole set: a lookup on another thread reads the switches before or after.
  const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
  const std::uint8_t old = category.switches.load(std::memory_order_relaxed);
  category.switches.store(static_cast<std::uint8_t>(on ? old | mask : old & ~mask), std::memory_order_relaxed);
}

void tAssertConfiguration::_set(const char* category, unsigned int bit, bool on) {
  const tCategory* const entry = _find(category);
  if (entry != nullptr) _setSwitch(*const_cast<tCategory*>(entry), bit, on);
}

#define TOVALU_ASSERT_SWITCH(query, enabler, disabler, bit)                                      \
  bool tAssertConfiguration::query(const char* category) const { return _get(category, bit); } \
  void tAssertConfiguration::enabler(const char* category) { _set(category, bit, true); }      \
  void tAssertConfiguration::disabler(const char* category) { _set(category, bit, false); }

// The last argument is the switch's position in kFlagOptions (its bit).
TOVALU_ASSERT_SWITCH(terminateOnViolationIsEnabled, enableTerminateOnViolation, disableTerminateOnViolation, 0)
TOVALU_ASSERT_SWITCH(breakOnViolationIsEnabled, enableBreakOnViolation, disableBreakOnViolation, 1)
TOVALU_ASSERT_SWITCH(preconditionsAreEnabled, enablePreconditions, disablePreconditions, 2)
TOVALU_ASSERT_SWITCH(postconditionsAreEnabled, enablePostconditions, disablePostconditions, 3)
TOVALU_ASSERT_SWITCH(classInvariantsAreEnabled, enableClassInvariants, disableClassInvariants, 4)
TOVALU_ASSERT_SWITCH(loopInvariantsAreEnabled, enableLoopInvariants, disableLoopInvariants, 5)
TOVALU_ASSERT_SWITCH(checksAreEnabled, enableChecks, disableChecks, 6)
TOVALU_ASSERT_SWITCH(exceptionsAreEnabled, enableExceptions, disableExceptions, 7)

#undef TOVALU_ASSERT_SWITCH

}  // namespace nTOVAL100
