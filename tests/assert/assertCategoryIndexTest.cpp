// The category table on its own: what selecting a name reports, and the listing that inquire
// writes from, also when there is no memory to put it in order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assert/tAssertCategoryIndex.h"
#include "moxuTesting.h"

using nTOVAL100::tAssertCategoryIndex;

namespace {

// The second test repeats these four names in its expected set, so change both together.
const tAssertCategoryIndex::tBuiltIn kBuiltIn[tAssertCategoryIndex::kBuiltInCount] = {
    {"default", 0xFE}, {"statusFatal", 0x7E}, {"statusWarning", 0x7E}, {"warning", 0xFC}};

// Returns the names in the order list visits them; the lambda captures nothing and reaches the
// vector through context.
std::vector<std::string> listed(const tAssertCategoryIndex& index) {
  std::vector<std::string> names;
  index.list([](const tAssertCategoryIndex::tCategory& category,
                void* context) { static_cast<std::vector<std::string>*>(context)->push_back(category.name); },
             &names);
  return names;
}

TEST(AssertCategoryIndex, SelectTellsWhetherItCreatedAndEntersNothingWhenMemoryRunsOut) {
  tAssertCategoryIndex index(kBuiltIn);
  // Starts true so that the false expected below must come from select itself.
  bool created = true;
  const tAssertCategoryIndex::tCategory* const builtIn = index.select("warning", 0x01, created);
  ASSERT_NE(builtIn, nullptr);
  EXPECT_FALSE(created);
  EXPECT_EQ(builtIn->switches.load(), 0xFC);  // an existing category keeps its switches

  const tAssertCategoryIndex::tCategory* const mine = index.select("mine", 0x3C, created);
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(created);
  EXPECT_EQ(mine->switches.load(), 0x3C);
  EXPECT_EQ(index.find("mine"), mine);
  // Asking again with 0x00 must give the same entry, and created, still true from the first call,
  // must be cleared.
  EXPECT_EQ(index.select("mine", 0x00, created), mine);
  EXPECT_FALSE(created);

  moxuTesting::failNthAllocation(1);
  EXPECT_EQ(index.select("other", 0x3C, created), nullptr);
  moxuTesting::resetAllocationFaults();
  EXPECT_FALSE(created);
  EXPECT_EQ(index.find("other"), nullptr);
  // Four built-ins plus "mine" make 5; the failed "other" adds nothing.
  EXPECT_EQ(index.count(), tAssertCategoryIndex::kBuiltInCount + 1);
}

TEST(AssertCategoryIndex, ListingWithoutMemoryForTheOrderStillVisitsEveryCategoryOnce) {
  // More categories than the listing orders without allocating, past the sorted index.
  tAssertCategoryIndex index(kBuiltIn);
  std::set<std::string> all = {"default", "statusFatal", "statusWarning", "warning"};
  bool created = false;
  // Inserted from c1299 down to c1000, so insertion order cannot pass for sorted order. Adding
  // 1000 keeps every number at four digits, so text order matches numeric order.
  for (int i = 299; i >= 0; --i) {
    const std::string name = "c" + std::to_string(1000 + i);
    ASSERT_NE(index.select(name.c_str(), 0, created), nullptr);
    all.insert(name);
  }
  const std::vector<std::string> ordered = listed(index);
  EXPECT_EQ(ordered, std::vector<std::string>(all.begin(), all.end()));

  moxuTesting::failNthAllocation(1);
  const std::vector<std::string> unordered = listed(index);
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(std::set<std::string>(unordered.begin(), unordered.end()), all);
  // The set comparison hides duplicates; the size, 304 here, shows that no category was visited
  // twice.
  EXPECT_EQ(unordered.size(), all.size());
  // Proves the failed allocation really hit the ordering; a sorted listing would satisfy the two
  // checks above as well.
  EXPECT_NE(unordered, ordered);
}

}  // namespace
