#include "tAssertConfiguration.h"
#include "../support/internal/tConfigurationGuard.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "../config/configurationApi.h"
#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tDiagnosticOutput.h"
#include "../support/internal/tInquireWriter.h"
#include "../support/internal/tOptionTokens.h"
#include "../platform/moxMemory.h"
#include "../support/internal/tNumberText.h"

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

}  // namespace

// A name as lookups compare it: its length, its first and last eight bytes (for a name of up to
// sixteen bytes they hold all of it, so equal keys are equal names) and a hash of all of it.
// Words are read whole where the name has them, so a lookup costs a few loads and multiplies
// rather than a loop over the bytes.
struct tAssertConfiguration::tKey {
  std::size_t length;
  std::uint64_t head;
  std::uint64_t tail;
  std::uint32_t hash;

  // Both halves of the full product of two words: every bit of either word reaches every bit.
  static std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 tWide;
    const tWide product = static_cast<tWide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
    const std::uint64_t low = a * b;
    return low ^ (low >> 29) ^ ((a >> 32) * (b | 1));
#endif
  }

  static tKey of(const char* name) {
    tKey key;
    const std::size_t n = std::strlen(name);
    key.length = n;
    key.head = 0;
    key.tail = 0;
    if (n >= 8) {
      std::memcpy(&key.head, name, 8);
      std::memcpy(&key.tail, name + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t head = 0;
      std::uint32_t tail = 0;
      std::memcpy(&head, name, 4);
      std::memcpy(&tail, name + n - 4, 4);
      key.head = head;
      key.tail = tail;
    } else if (n > 0) {
      const auto* p = reinterpret_cast<const unsigned char*>(name);
      key.head = p[0] | static_cast<std::uint64_t>(p[n / 2]) << 8 | static_cast<std::uint64_t>(p[n - 1]) << 16;
    }
    std::uint64_t h = mix(key.head ^ n, key.tail ^ 0x9E3779B97F4A7C15u);
    for (std::size_t i = 8; i + 8 < n; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, name + i, 8);
      h = mix(h ^ word, 0xC2B2AE3D27D4EB4Fu);
    }
    key.hash = static_cast<std::uint32_t>(h ^ h >> 32);
    return key;
  }
  bool names(const tCategory& category, const char* name) const {
    return category.hash == hash && category.length == length && category.head == head && category.tail == tail &&
           (length <= 16 || std::memcmp(category.name, name, length) == 0);
  }
};

void tAssertConfiguration::tCategory::setKey(const tKey& key) {
  length = key.length;
  head = key.head;
  tail = key.tail;
  hash = key.hash;
}

namespace {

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

// The name a hexadecimal token spells, in a buffer from the platform allocator; null when the
// token is not an even number of hexadecimal digits of non-zero bytes, or memory ran out.
char* decodeHexName(const char* token) {
  const std::size_t digits = std::strlen(token);
  if (digits % 2 != 0) return nullptr;
  auto* name = static_cast<char*>(_memNewUsingCRT(digits / 2 + 1, 0, nullptr));
  if (name == nullptr) return nullptr;
  name[digits / 2] = '\0';
  if (!tNumberText::decodeHex(token, digits / 2, name) || std::strlen(name) != digits / 2) {
    _memDelete(name);
    return nullptr;
  }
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
    _builtIn[i].setKey(tKey::of(builtIn[i].name));
    _builtIn[i].switches.store(switchBits(builtIn[i].flags), std::memory_order_relaxed);
    _builtInSlots[i] = tSlot{_builtIn[i].name, &_builtIn[i]};
  }
  _builtInSorted.count = kBuiltInCount;
  _builtInSorted.replaced = nullptr;
  _builtInSorted.slots = _builtInSlots;
  _sorted.store(&_builtInSorted, std::memory_order_release);
  // The hash table starts as one free slot, which needs no allocation.
  _emptyTable.mask = 0;
  _emptyTable.replaced = nullptr;
  _emptyTable.slots = &_emptySlot;
  _table.store(&_emptyTable, std::memory_order_release);
  _count.store(kBuiltInCount, std::memory_order_relaxed);
  _current = kDefault;
  configure();
}

void tAssertConfiguration::shutDown() {
  while (!_saved.isEmpty()) popConfiguration();
}

tAssertConfiguration::~tAssertConfiguration() {
  shutDown();
  const auto created = [this](const tCategory* category) {
    return category != nullptr && (category < _builtIn || category >= _builtIn + kBuiltInCount);
  };
  // Categories are never removed, so the last indexes hold every created one.
  const tSorted* sorted = _sorted.exchange(&_builtInSorted, std::memory_order_acq_rel);
  for (unsigned int i = 0; i < sorted->count; ++i) {
    if (created(sorted->slots[i].category)) _memDelete(const_cast<tCategory*>(sorted->slots[i].category));
  }
  while (sorted != &_builtInSorted && sorted != nullptr) {
    const tSorted* const replaced = sorted->replaced;
    _memDelete(const_cast<tSorted*>(sorted));
    sorted = replaced;
  }
  const tTable* table = _table.exchange(&_emptyTable, std::memory_order_acq_rel);
  for (std::uint32_t i = 0; i <= table->mask; ++i) {
    const tCategory* const category = table->slots[i].load(std::memory_order_relaxed);
    if (created(category)) _memDelete(const_cast<tCategory*>(category));
  }
  while (table != &_emptyTable && table != nullptr) {
    const tTable* const replaced = table->replaced;
    _memDelete(const_cast<tTable*>(table));
    table = replaced;
  }
  _current = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The indexes


const tAssertConfiguration::tCategory* tAssertConfiguration::_findSorted(const tSorted& sorted, const char* category) {
  unsigned int low = 0;
  unsigned int high = sorted.count;
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    const tSlot& slot = sorted.slots[middle];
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

// Kept out of the lookup that checks reach, so that a search the sorted index answers stays a
// small function that its callers inline.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
const tAssertConfiguration::tCategory* tAssertConfiguration::_findHashedByName(const tTable& table,
                                                                               const char* category) {
  return _findHashed(table, category, tKey::of(category));
}

const tAssertConfiguration::tCategory* tAssertConfiguration::_findHashed(const tTable& table, const char* category,
                                                                         const tKey& key) {
  for (std::uint32_t position = key.hash & table.mask;; position = (position + 1) & table.mask) {
    const tCategory* const entry = table.slots[position].load(std::memory_order_acquire);
    if (entry == nullptr) return nullptr;
    if (key.names(*entry, category)) return entry;
  }
}

// Inlined into every switch query: the lookup of a contract check is a few loads and compares.
#if defined(__GNUC__)
__attribute__((always_inline)) inline
#endif
const tAssertConfiguration::tCategory* tAssertConfiguration::_find(const char* category) const {
  if (category == nullptr) return nullptr;
  // One load of each published index; what they hold stays where it is, however long the
  // search takes from here.
  const tTable& table = *_table.load(std::memory_order_acquire);
  const tSorted& sorted = *_sorted.load(std::memory_order_acquire);
  if (const tCategory* const found = _findSorted(sorted, category)) return found;
  // Most configurations never fill the sorted index.
  if (table.mask == 0) return nullptr;
  return _findHashedByName(table, category);
}

bool tAssertConfiguration::findCategory(const char* category, tConfigElem& switches) const {
  const tCategory* const entry = _find(category);
  if (entry == nullptr) return false;
  switches = switchesOf(entry->switches.load(std::memory_order_relaxed));
  return true;
}

bool tAssertConfiguration::_grow() {
  const tTable& table = *_table.load(std::memory_order_relaxed);
  const std::uint32_t slots = (table.mask + 1) * 2;
  if (slots == 0) return false;  // cannot double any further
  void* block = _memNewUsingCRT(sizeof(tTable) + sizeof(std::atomic<const tCategory*>) * slots, 0, nullptr);
  if (block == nullptr) return false;
  tTable* const grown = new (block) tTable;
  grown->mask = slots - 1;
  grown->replaced = &table;
  grown->slots = reinterpret_cast<std::atomic<const tCategory*>*>(static_cast<char*>(block) + sizeof(tTable));
  for (std::uint32_t i = 0; i < slots; ++i) new (&grown->slots[i]) std::atomic<const tCategory*>(nullptr);
  for (std::uint32_t i = 0; i <= table.mask; ++i) {
    const tCategory* const category = table.slots[i].load(std::memory_order_relaxed);
    if (category == nullptr) continue;
    std::uint32_t position = category->hash & grown->mask;
    while (grown->slots[position].load(std::memory_order_relaxed) != nullptr) position = (position + 1) & grown->mask;
    grown->slots[position].store(category, std::memory_order_relaxed);
  }
  // Published whole; the table it replaces is kept unchanged for lookups that still hold it.
  _table.store(grown, std::memory_order_release);
  return true;
}

bool tAssertConfiguration::_enterSorted(const tCategory* category) {
  const tSorted& sorted = *_sorted.load(std::memory_order_relaxed);
  const unsigned int count = sorted.count + 1;
  void* block = _memNewUsingCRT(sizeof(tSorted) + sizeof(tSlot) * count, 0, nullptr);
  if (block == nullptr) return false;
  tSorted* const grown = new (block) tSorted;
  grown->count = count;
  grown->replaced = &sorted;
  grown->slots = reinterpret_cast<tSlot*>(static_cast<char*>(block) + sizeof(tSorted));
  unsigned int position = 0;
  while (position < sorted.count && compareNames(sorted.slots[position].name, category->name) < 0) ++position;
  std::memcpy(static_cast<void*>(grown->slots), sorted.slots, sizeof(tSlot) * position);
  grown->slots[position] = tSlot{category->name, category};
  std::memcpy(static_cast<void*>(grown->slots + position + 1), sorted.slots + position,
              sizeof(tSlot) * (sorted.count - position));
  _sorted.store(grown, std::memory_order_release);
  return true;
}

const char* tAssertConfiguration::_create(const char* name, const tKey& key) {
  const unsigned int count = _count.load(std::memory_order_relaxed);
  if (count >= kMostCategories) return nullptr;
  const std::size_t length = std::strlen(name);
  // The category and its name in one block.
  void* block = _memNewUsingCRT(sizeof(tCategory) + length + 1, 0, nullptr);
  if (block == nullptr) return nullptr;
  char* const copy = static_cast<char*>(block) + sizeof(tCategory);
  std::memcpy(copy, name, length + 1);
  tCategory* const category = new (block) tCategory;
  category->name = copy;
  category->setKey(key);
  category->switches.store(switchBits(tConfigElem()), std::memory_order_relaxed);

  if (_sorted.load(std::memory_order_relaxed)->count < kSortedMost) {
    if (!_enterSorted(category)) {
      _memDelete(block);
      return nullptr;
    }
  } else {
    // At most half full, so that every search meets a free slot.
    const unsigned int hashed = count - _sorted.load(std::memory_order_relaxed)->count;
    if (static_cast<std::uint64_t>(hashed + 1) * 2 > _table.load(std::memory_order_relaxed)->mask + 1ull &&
        !_grow()) {
      _memDelete(block);
      return nullptr;
    }
    const tTable& table = *_table.load(std::memory_order_relaxed);
    std::uint32_t position = key.hash & table.mask;
    while (table.slots[position].load(std::memory_order_relaxed) != nullptr) position = (position + 1) & table.mask;
    // Entered whole: a lookup that meets the slot finds the category with its name and switches.
    table.slots[position].store(category, std::memory_order_release);
  }
  _count.store(count + 1, std::memory_order_relaxed);
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Configuration

const char* tAssertConfiguration::_select(const char* name) {
  if (const tCategory* const found = _find(name)) return found->name;
  return _create(name, tKey::of(name));  // null when it could not be entered
}

void tAssertConfiguration::configure(int argc, char** const argv) {
  const tConfigurationGuard guard(!_kernelSide);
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
      const unsigned int before = getCategoryCount();
      _current = _select(name);
      const bool existed = getCategoryCount() == before;
      if (_current == nullptr && before >= kMostCategories) {
        // The same text for every name refused, so that it is said once, however many follow.
        tConfigFindings::finding("%s: a new category is not entered: the table holds its most, %u categories; flags are "
                                 "ignored until the next %s",
                                 option, kMostCategories, kCategoryOption);
      } else if (_current == nullptr) {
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
        pendingTarget = const_cast<tCategory*>(_find(_current));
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
}

void tAssertConfiguration::configure() {
  const tConfigurationGuard guard(!_kernelSide);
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
  const tConfigurationGuard guard(!_kernelSide);
  tInquireWriter writer(buffer, size);
  // Inquire may run beside a configuration on another thread: it lists the categories of one
  // pair of published indexes. A table holds at most half as many categories as it has slots.
  const tTable& table = *_table.load(std::memory_order_acquire);
  const tSorted& sorted = *_sorted.load(std::memory_order_acquire);
  const std::uint32_t mostHashed = table.mask == 0 ? 0 : (table.mask + 1) / 2;
  const std::uint32_t most = sorted.count + mostHashed;
  constexpr std::uint32_t kLocalCount = 64;
  const tCategory* local[kLocalCount];
  const tCategory** const ordered =
      most <= kLocalCount ? local
                          : static_cast<const tCategory**>(_memNewUsingCRT(sizeof(tCategory*) * most, 0, nullptr));
  std::uint32_t hashed = 0;
  for (std::uint32_t i = 0; i <= table.mask && hashed < mostHashed; ++i) {
    const tCategory* const entry = table.slots[i].load(std::memory_order_acquire);
    if (entry == nullptr) continue;
    if (ordered != nullptr) ordered[sorted.count + hashed] = entry;
    ++hashed;
  }
  const std::uint32_t count = sorted.count + hashed;
  if (ordered != nullptr) {
    for (std::uint32_t i = 0; i < sorted.count; ++i) ordered[i] = sorted.slots[i].category;
    // The sorted index is in order already; the hashed categories are sorted and merged in.
    std::sort(ordered + sorted.count, ordered + count,
              [](const tCategory* a, const tCategory* b) { return compareNames(a->name, b->name) < 0; });
    std::inplace_merge(ordered, ordered + sorted.count, ordered + count,
                       [](const tCategory* a, const tCategory* b) { return compareNames(a->name, b->name) < 0; });
  }
  // Without memory for the order, the sorted index comes first and the hashed categories follow
  // in the order of the table: the text still gives back every category with its switches.
  for (std::uint32_t i = 0, slot = 0; i < count; ++i) {
    const tCategory* next = nullptr;
    if (ordered != nullptr) {
      next = ordered[i];
    } else if (i < sorted.count) {
      next = sorted.slots[i].category;
    } else {
      while (next == nullptr) next = table.slots[slot++].load(std::memory_order_acquire);
    }
    const tCategory& entry = *next;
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
  if (ordered != local && ordered != nullptr) _memDelete(ordered);
  writer.finish(needed);
}

void tAssertConfiguration::pushConfiguration() {
  const tConfigurationGuard guard(!_kernelSide);
  _saved.pushInquired(*this, _current);
}

void tAssertConfiguration::popConfiguration() {
  const tConfigurationGuard guard(!_kernelSide);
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

bool tAssertConfiguration::evaluates(const char* category, unsigned int position) const {
  const tCategory* const entry = _find(category);
  if (entry == nullptr) {
    _sayUnnamed(category);
    return false;
  }
  return (entry->switches.load(std::memory_order_relaxed) & (1u << position)) != 0;
}

namespace {

// The unnamed categories said most recently, by a hash of their names, so that a check repeated
// in a loop does not build its line again each time. One that has been pushed out is handed to
// the debugger output again, which still says each line once.
constexpr unsigned int kUnnamedRemembered = 64;
std::atomic<std::uint64_t> gUnnamedSaid[kUnnamedRemembered];
std::atomic<unsigned int> gUnnamedNext{0};

}  // namespace

#if defined(__GNUC__)
__attribute__((noinline, cold))
#endif
void tAssertConfiguration::_sayUnnamed(const char* category) {
  const tKey key = tKey::of(category != nullptr ? category : "");
  // Never 0, which marks a free place.
  const std::uint64_t hash = (static_cast<std::uint64_t>(key.hash) << 32 | static_cast<std::uint32_t>(key.length)) | 1u;
  for (const std::atomic<std::uint64_t>& said : gUnnamedSaid) {
    if (said.load(std::memory_order_relaxed) == hash) return;
  }
  gUnnamedSaid[gUnnamedNext.fetch_add(1, std::memory_order_relaxed) % kUnnamedRemembered].store(
      hash, std::memory_order_relaxed);
  char line[tConfigFindings::kMaxText];
  if (category == nullptr) {
    std::snprintf(line, sizeof line, "contract checks without a category (a null name) evaluate nothing");
  } else {
    const tConfigFindings::tQuoted name(category);
    std::snprintf(line, sizeof line,
                  "contract checks of category %s evaluate nothing: no configuration named it; name it with "
                  "--category %s (in TVL_ASSERT_CONFIG, for example)",
                  name.text(), nameForm(category) == tNameForm::kPlain ? category : name.text());
  }
  tDiagnosticOutput::say(line);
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
