#include "tAssertCategoryIndex.h"

#include <algorithm>
#include <new>

#include "../platform/moxMemory.h"
#include "../support/internal/tCompilerHints.h"

namespace nTOVAL100 {

// A name as lookups compare it: its length, its first and last eight bytes (for a name of up to
// sixteen bytes they hold all of it, so equal keys are equal names) and a hash of all of it.
// Words are read whole where the name has them, so a lookup costs a few loads and multiplies
// rather than a loop over the bytes.
struct tAssertCategoryIndex::tKey {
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

void tAssertCategoryIndex::tCategory::setKey(const tKey& key) {
  length = key.length;
  head = key.head;
  tail = key.tail;
  hash = key.hash;
}

tAssertCategoryIndex::tAssertCategoryIndex(const tBuiltIn* builtIn) {
  for (unsigned int i = 0; i < kBuiltInCount; ++i) {
    _builtIn[i].name = builtIn[i].name;
    _builtIn[i].setKey(tKey::of(builtIn[i].name));
    _builtIn[i].switches.store(builtIn[i].switches, std::memory_order_relaxed);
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
}

tAssertCategoryIndex::~tAssertCategoryIndex() {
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
}

std::uint64_t tAssertCategoryIndex::nameTag(const char* name) {
  const tKey key = tKey::of(name);
  return (static_cast<std::uint64_t>(key.hash) << 32 | static_cast<std::uint32_t>(key.length)) | 1u;
}

// Kept out of the lookup that checks reach, so that a search the sorted index answers stays a
// small function that its callers inline.
TOVALU_NOINLINE const tAssertCategoryIndex::tCategory* tAssertCategoryIndex::_findHashedByName(const tTable& table,
                                                                                               const char* name) {
  return _findHashed(table, name, tKey::of(name));
}

const tAssertCategoryIndex::tCategory* tAssertCategoryIndex::_findHashed(const tTable& table, const char* name,
                                                                         const tKey& key) {
  for (std::uint32_t position = key.hash & table.mask;; position = (position + 1) & table.mask) {
    const tCategory* const entry = table.slots[position].load(std::memory_order_acquire);
    if (entry == nullptr) return nullptr;
    if (key.names(*entry, name)) return entry;
  }
}

bool tAssertCategoryIndex::_grow() {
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

bool tAssertCategoryIndex::_enterSorted(const tCategory* category) {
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

const tAssertCategoryIndex::tCategory* tAssertCategoryIndex::_create(const char* name, const tKey& key,
                                                                     std::uint8_t switches) {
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
  category->switches.store(switches, std::memory_order_relaxed);

  if (_sorted.load(std::memory_order_relaxed)->count < kSortedMost) {
    if (!_enterSorted(category)) {
      _memDelete(block);
      return nullptr;
    }
  } else {
    // At most half full, so that every search meets a free slot.
    const unsigned int hashed = count - _sorted.load(std::memory_order_relaxed)->count;
    if (static_cast<std::uint64_t>(hashed + 1) * 2 > _table.load(std::memory_order_relaxed)->mask + 1ull && !_grow()) {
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
  return category;
}

const tAssertCategoryIndex::tCategory* tAssertCategoryIndex::select(const char* name, std::uint8_t switches,
                                                                    bool& created) {
  created = false;
  if (const tCategory* const found = find(name)) return found;
  const tCategory* const entered = _create(name, tKey::of(name), switches);
  created = entered != nullptr;
  return entered;
}

void tAssertCategoryIndex::setSwitch(const tCategory& category, unsigned int bit, bool on) {
  // One store of the whole set: a lookup on another thread reads the switches before or after.
  std::atomic<std::uint8_t>& switches = const_cast<tCategory&>(category).switches;
  const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
  const std::uint8_t old = switches.load(std::memory_order_relaxed);
  switches.store(static_cast<std::uint8_t>(on ? old | mask : old & ~mask), std::memory_order_relaxed);
}

void tAssertCategoryIndex::list(void (*visit)(const tCategory& category, void* context), void* context) const {
  // A listing may run beside a configuration on another thread: it lists the categories of one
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
  for (std::uint32_t i = 0, slot = 0; i < count; ++i) {
    const tCategory* next = nullptr;
    if (ordered != nullptr) {
      next = ordered[i];
    } else if (i < sorted.count) {
      next = sorted.slots[i].category;
    } else {
      while (next == nullptr) next = table.slots[slot++].load(std::memory_order_acquire);
    }
    visit(*next, context);
  }
  if (ordered != local && ordered != nullptr) _memDelete(ordered);
}

}  // namespace nTOVAL100
