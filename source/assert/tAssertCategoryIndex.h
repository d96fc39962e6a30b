// The category table behind tAssertConfiguration: category names to their switches, read by the
// lookup of every contract check while a configuration may enter categories on another thread.
// It is installed because tAssertConfiguration holds it; components use tAssertConfiguration.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class TOVALU_API tAssertCategoryIndex {
 public:
  // Most categories the table holds, the built-in ones included: a name beyond it is not entered
  // (categories are never removed, so text from any source could otherwise grow the table
  // without end).
  static constexpr unsigned int kMostCategories = 1u << 20;
  static constexpr unsigned int kBuiltInCount = 4;

  // A name as lookups compare it (defined with the table).
  struct tKey;
  // A category: its name and its switches (bit i is the i-th switch). It keeps its address until
  // the table is destroyed, so a lookup may read it at any time.
  struct tCategory {
    const char* name;
    // The name's key (see tKey), so that a search compares words, not texts.
    std::size_t length;
    std::uint64_t head;
    std::uint64_t tail;
    std::uint32_t hash;
    std::atomic<std::uint8_t> switches;
    void setKey(const tKey& key);
  };
  // A built-in category: constant text and its first switches.
  struct tBuiltIn {
    const char* name;
    std::uint8_t switches;
  };

  // A table of the built-in categories, given in byte-wise order of their names; it needs no
  // allocation.
  explicit tAssertCategoryIndex(const tBuiltIn* builtIn);
  // Frees the created categories and every index kept for lookups.
  ~tAssertCategoryIndex();
  tAssertCategoryIndex(const tAssertCategoryIndex&) = delete;
  tAssertCategoryIndex& operator=(const tAssertCategoryIndex&) = delete;

  // The category of that name, or null (also for a null name). Safe on any thread while another
  // one enters categories.
  const tCategory* find(const char* name) const;
  // The category of that name, entered first with switches when it is new (created then tells
  // so); null when the table holds its most categories or memory ran out (nothing is entered).
  const tCategory* select(const char* name, std::uint8_t switches, bool& created);
  // Switches one switch of a category of this table; a lookup on another thread reads the
  // switches before or after.
  void setSwitch(const tCategory& category, unsigned int bit, bool on);
  unsigned int count() const { return _count.load(std::memory_order_relaxed); }
  // Calls visit for every category of one pair of published indexes, in byte-wise order of the
  // names. Without memory for the order, the sorted index comes first and the hashed categories
  // follow in the order of the table: every category is still visited once.
  void list(void (*visit)(const tCategory& category, void* context), void* context) const;
  // A word that tells names apart (their hash and length), never 0.
  static std::uint64_t nameTag(const char* name);

  // Byte-wise comparison as strcmp does it (unsigned characters). Most names differ in their
  // first byte, which is compared inline, so the lookup of every contract check rarely calls
  // strcmp.
  static int compareNames(const char* a, const char* b) {
    if (*a != *b)
      return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
    return std::strcmp(a, b);
  }

 private:
  // Lookups read two indexes, each published whole and never changed once a newer one replaced
  // it; replaced ones are kept until the table is destroyed, so a lookup that holds one may be
  // paused for any time. Categories are never removed and never move from one index to the
  // other, so a lookup finds a category or, when it was created after the lookup began, does
  // not.
  // The first kSortedMost categories: in byte-wise order of their names, searched by halves as
  // cheaply as a few built-in names allow. A created category publishes a copy with it entered,
  // so at most kSortedMost of these are ever kept.
  struct tSlot {
    const char* name;  // the category's name, here so that a search reads only the index
    const tCategory* category;
  };
  struct tSorted {
    unsigned int count;
    const tSorted* replaced;
    tSlot* slots;  // right behind the index in its block
  };
  // The categories created after those: an open-addressed hash table, at most half full, so that
  // a search ends at a free slot. A category is entered with a single store into a free slot of
  // the published table; a table that would be more than half full is replaced by one of twice
  // the size, so all kept tables together are smaller than the one in use.
  struct tTable {
    std::uint32_t mask;  // number of slots - 1 (the number is a power of two)
    const tTable* replaced;
    std::atomic<const tCategory*>* slots;
  };
  static constexpr unsigned int kSortedMost = 64;

  // The category of that name in the sorted index, or null.
  static const tCategory* _findSorted(const tSorted& sorted, const char* name);
  // The category of that name in the hash table, or null.
  static const tCategory* _findHashed(const tTable& table, const char* name, const tKey& key);
  static const tCategory* _findHashedByName(const tTable& table, const char* name);
  // Enters a created category; null when the category or a grown table could not be allocated
  // (nothing is then entered).
  const tCategory* _create(const char* name, const tKey& key, std::uint8_t switches);
  // Publishes a sorted index with category entered; false when it could not be allocated.
  bool _enterSorted(const tCategory* category);
  // Publishes a hash table of twice the size with every category of the published one.
  bool _grow();

  tCategory _builtIn[kBuiltInCount];
  tSlot _builtInSlots[kBuiltInCount];
  tSorted _builtInSorted;
  std::atomic<const tSorted*> _sorted{nullptr};
  std::atomic<const tCategory*> _emptySlot{nullptr};
  tTable _emptyTable;
  std::atomic<const tTable*> _table{nullptr};
  std::atomic<unsigned int> _count{0};
};

inline const tAssertCategoryIndex::tCategory* tAssertCategoryIndex::_findSorted(const tSorted& sorted,
                                                                                const char* name) {
  unsigned int low = 0;
  unsigned int high = sorted.count;
  while (low < high) {
    const unsigned int middle = low + (high - low) / 2;
    const tSlot& slot = sorted.slots[middle];
    const int order = compareNames(slot.name, name);
    if (order == 0) return slot.category;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

// Inlined into every switch query: the lookup of a contract check is a few loads and compares.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline const tAssertCategoryIndex::tCategory*
tAssertCategoryIndex::find(const char* name) const {
  if (name == nullptr) return nullptr;
  // One load of each published index; what they hold stays where it is, however long the
  // search takes from here.
  const tTable& table = *_table.load(std::memory_order_acquire);
  const tSorted& sorted = *_sorted.load(std::memory_order_acquire);
  if (const tCategory* const found = _findSorted(sorted, name)) return found;
  // Most configurations never fill the sorted index.
  if (table.mask == 0) return nullptr;
  return _findHashedByName(table, name);
}

}  // namespace nTOVAL100
