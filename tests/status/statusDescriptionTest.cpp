// The structured status description: editing, reading by index, searching, comparing, rendering
// and cloning, with and without its implementation object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "descriptionFixture.h"
#include "status/tReportItem.h"
#include "status/tTitleReportable.h"
#include "status/tWhiteSpaceReportable.h"
#include "tRecordingTranslator.h"

namespace {

using namespace nTOVAL100;
using namespace statusTest;

// Edits, searches, compares, renders and clones the item list of a description and checks the
// status after each kind of call. Most tests start from the same three items made by fillStandard:
// title 7, number 5 with value 42, and white space 223. Two layers report failures with a file and
// a line: the description when it has no implementation object, and the implementation when an
// index is out of range. A status that already holds an error is left as it is. Static clone modes
// of tNumberReportable make copying fail or warn, and are switched around single calls.
TEST_F(tDescriptionTest, ItemsAtTheEdgesOfTheList) {
  tStatus2Description description;
  tStatus2 status;
  fillStandard(description, status);
  ASSERT_EQ(status.getCode(), 0);
  const unsigned long count = description.getNumberOfReportItems(status);
  ASSERT_EQ(count, 3u);

  using tTypes = std::vector<long>;
  // A row without class name stands for an index out of range; its two result lists equal the
  // starting list, because nothing may change.
  const struct {
    unsigned long index;
    long usageType;
    const char* className;
    tTypes afterReplace;
    tTypes afterRemove;
  } cases[] = {
      {0, 7, "nTOVAL100::tTitleReportable", {99, 5, 223}, {5, 223}},
      {count - 1, 223, "nTOVAL100::tWhiteSpaceReportable", {7, 5, 99}, {7, 5}},
      {count, -1, nullptr, {7, 5, 223}, {7, 5, 223}},
      {count + 5, -1, nullptr, {7, 5, 223}, {7, 5, 223}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const bool inRange = c.className != nullptr;
    // One check for the five calls below: in range the code is 0, otherwise the status must name
    // the implementation's file and the line passed in.
    const auto expectRange = [&](const tStatus2& result, unsigned long line) {
      if (inRange) {
        EXPECT_EQ(result.getCode(), 0);
      } else {
        expectLocation(result, kStatusIndexOutOfRange, kImplementationFile, line);
      }
    };
    tStatus2 usage;
    EXPECT_EQ(description.getUsageTypeAtIndex(c.index, usage), c.usageType);
    expectRange(usage, 143);

    tStatus2 name;
    // Filled beforehand, so that a call with a bad index can be seen to leave the string alone.
    std::string className = "before";
    description.getReportableClassNameAtIndex(c.index, className, name);
    EXPECT_EQ(className, inRange ? c.className : "before");
    expectRange(name, 167);

    tStatus2 pointer;
    const iVariantReportable* reportable = description.getReportablePtrAtIndex(c.index, pointer);
    EXPECT_EQ(reportable != nullptr, inRange);
    expectRange(pointer, 185);

    tStatus2 replaced;
    // Replacing and removing change the list, so each works on a new copy while description keeps
    // its three items for the next row.
    tStatus2Description copy;
    fillStandard(copy, replaced);
    // 99 occurs nowhere in the standard list, so its place in the result shows which item was
    // replaced.
    copy.replaceReportItemAtIndex(c.index, 99, tNumberReportable(1), replaced);
    expectRange(replaced, 305);
    EXPECT_EQ(usageTypes(copy), c.afterReplace);

    tStatus2 removed;
    tStatus2Description shorter;
    fillStandard(shorter, removed);
    shorter.removeReportItemAtIndex(c.index, removed);
    expectRange(removed, 278);
    EXPECT_EQ(usageTypes(shorter), c.afterRemove);
  }

  // A status that already holds an error changes nothing and returns the failure value.
  tStatus2 failed;
  // Only the code is set, without a location; the check for a null implementation below then shows
  // that none was added.
  failed.getCodeReference() = -3;
  // Index 0 is valid, so the -1 here comes from the held error and not from the range check.
  EXPECT_EQ(description.getUsageTypeAtIndex(0, failed), -1);
  EXPECT_EQ(description.getReportablePtrAtIndex(0, failed), nullptr);
  description.addNewline(failed);
  description.removeReportItemAtIndex(0, failed);
  description.makeEmpty(failed);
  EXPECT_EQ(failed.getCode(), -3);
  EXPECT_EQ(failed.getImplementation(), nullptr);
  EXPECT_EQ(description.getNumberOfReportItems(failed), 3u);  // the count is given whatever
}

TEST_F(tDescriptionTest, InsertBeforeAnIndexOrAppendPastTheEnd) {
  tStatus2Description description;
  tStatus2 status;
  fillStandard(description, status);
  // The list grows from 7 5 223 to 1 7 5 223, then to 1 7 2 5 223. The last call asks for index 10
  // with five items present, which appends.
  description.insertReportItemAtIndex(0, 1, tNumberReportable(10), status);
  description.insertReportItemAtIndex(2, 2, tNumberReportable(20), status);
  description.insertReportItemAtIndex(description.getNumberOfReportItems(status) + 5, 3, tWhiteSpaceReportable(),
                                      status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usageTypes(description), (std::vector<long>{1, 7, 2, 5, 223, 3}));
  // The number has moved from index 1 to 3; its value 42 shows that the reportable moved together
  // with its usage type.
  const auto* moved = static_cast<const tNumberReportable*>(
      description.getReportablePtrAtIndex(3, status)->___CPPKRLDynamicCast(&tNumberReportable::___classID));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->getValue(), 42);

  description.makeEmpty(status);
  EXPECT_EQ(description.getNumberOfReportItems(status), 0u);
}

TEST_F(tDescriptionTest, SearchesFindMatchesInTurn) {
  tStatus2Description description;
  tStatus2 status;
  fillStandard(description, status);                            // 7 title, 5 number, 223 white space
  description.addReportItem(5, tNumberReportable(43), status);  // 3: 5 number
  // The clone made in this mode does not offer the reportable interface. The item is added all the
  // same, with its usage type and no reportable, which gives the searches an item of that kind.
  tNumberReportable::cloneMode = tNumberReportable::tCloneMode::foreignClone;
  tStatus2 cloneFailed;
  description.addReportItem(8, tNumberReportable(0), cloneFailed);  // 4: no reportable
  EXPECT_EQ(cloneFailed.getCode(), kStatusInterfaceNotOffered);
  EXPECT_EQ(cloneFailed.getImplementation(), nullptr);  // a bare code
  // Set back at once, as the mode is static and later numbers must copy normally.
  tNumberReportable::cloneMode = tNumberReportable::tCloneMode::normal;
  ASSERT_EQ(description.getNumberOfReportItems(status), 5u);
  std::string name = "x";
  description.getReportableClassNameAtIndex(4, name, status);
  EXPECT_EQ(name, "");
  EXPECT_EQ(description.getUsageTypeAtIndex(4, status), 8);

  using tSearch = std::function<std::uint32_t(unsigned long&, unsigned long)>;
  // Takes the status of the lookup; the searches report through status instead.
  long dropped = 0;
  const tClass numberClass = tClass::forName(tNumberReportable::kName, dropped);
  const struct {
    const char* what;
    tSearch search;
    std::vector<unsigned long> found;
  } searches[] = {
      {"usage type 5",
       [&](unsigned long& i, unsigned long from) { return description.findMatchingUsageType(5, i, status, from); },
       {1, 3}},
      {"number class",
       [&](unsigned long& i, unsigned long from) {
         return description.findMatchingReportable(numberClass, i, status, from);
       },
       {1, 3}},
      {"title by static class",
       [&](unsigned long& i, unsigned long from) {
         return description.findMatchingReportable(tTitleReportable::staticGetClass(), i, status, from);
       },
       {0}},
      {"null class",
       [&](unsigned long& i, unsigned long from) {
         // A null class matches nothing, not even item 4, which has no reportable.
         return description.findMatchingReportable(tClass(), i, status, from);
       },
       {}},
      {"white space by name",
       [&](unsigned long& i, unsigned long from) {
         return description.findMatchingReportable(std::string("nTOVAL100::tWhiteSpaceReportable"), i, status, from);
       },
       {2}},
      {"empty name",
       [&](unsigned long& i, unsigned long from) {
         // An empty name does match item 4, because an item without reportable has an empty class
         // name. This differs from the null class above.
         return description.findMatchingReportable(std::string(), i, status, from);
       },
       {4}},
      {"name prefix",
       [&](unsigned long& i, unsigned long from) {
         // Names are compared whole; a prefix of a registered name finds nothing.
         return description.findMatchingReportable(std::string("nTOVAL100::tWhiteSpace"), i, status, from);
       },
       {}},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(s.what);
    std::vector<unsigned long> found;
    unsigned long index = 1000;
    // Each search resumes one past the last hit. For usage type 5 it starts at 0 and finds 1,
    // starts at 2 and finds 3, then starts at 4 and ends. Without the added 1 it would find the
    // same item for ever.
    for (unsigned long from = 0; s.search(index, from) == 1; from = index + 1) found.push_back(index);
    EXPECT_EQ(found, s.found);
    // A start at the end finds nothing and leaves the index alone.
    unsigned long untouched = 77;
    // Five is the number of items, so this start lies just past the end. It counts as no match and
    // not as an error, as the status check after the loop confirms.
    EXPECT_EQ(s.search(untouched, 5), 0u);
    EXPECT_EQ(untouched, 77u);
  }
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tDescriptionTest, ReportCallsTheTranslatorInOrder) {
  tStatus2Description description;
  tStatus2 status;
  fillStandard(description, status);
  tRecordingTranslator translator;
  // Text already present must stay in front and outside the brackets of the first title.
  std::wstring text = L"kept:";
  description.generateReport(translator, text, status);
  EXPECT_EQ(status.getCode(), 0);
  // For each item the usage text comes first and the reportable then works on it. The number adds
  // its prefix, has both put in brackets as a title, and writes its value behind them. Separators
  // stand between items, with none after the last.
  EXPECT_EQ(text, L"kept:[<usage(7)>]<itemSep>[<usage(5)><prefix>]<i32(42)><itemSep><usage(223)>");
  EXPECT_EQ(translator.calls, (std::vector<std::string>{"usage(7)@0", "title@0", "itemSep@0", "usage(5)@0", "prefix@0",
                                                        "title@0", "i32(42)@0", "itemSep@0", "usage(223)@0"}));

  // An item without reportable adds nothing, but the separator after it stays.
  tNumberReportable::cloneMode = tNumberReportable::tCloneMode::foreignClone;
  tStatus2 cloneFailed;
  // The new first item gets no reportable, since its clone is refused in this mode.
  description.insertReportItemAtIndex(0, 9, tNumberReportable(0), cloneFailed);
  tNumberReportable::cloneMode = tNumberReportable::tCloneMode::normal;
  translator.calls.clear();
  text.clear();
  description.generateReport(translator, text, status);
  // The separator is the first call, so the translator is not even asked for the text of usage
  // type 9.
  EXPECT_EQ(translator.calls.front(), "itemSep@0");
  // Ten characters cover the separator and the opening bracket of the title that now comes second.
  EXPECT_EQ(text.substr(0, 10), L"<itemSep>[");

  // Nothing with a negative status or without items.
  translator.calls.clear();
  tStatus2 failed;
  failed.getCodeReference() = -1;
  description.generateReport(translator, text, failed);
  tStatus2Description empty;
  // The status is good here, so it is the empty list that keeps the translator from being called.
  empty.generateReport(translator, text, status);
  EXPECT_TRUE(translator.calls.empty());
}

TEST_F(tDescriptionTest, AddingToACopyThatMustGrowFoldsInTheStatusesOfTheItemsItMoved) {
  // A copy's items keep what cloning their reportables left (here a warning). An add that
  // reallocates the array moves every item, and the statuses of all of them are folded in, those
  // before the insertion point too.
  tStatus2 status;
  tStatus2Description original;
  original.addReportItem(5, tNumberReportable(1), status);
  original.addReportItem(6, tNumberReportable(2), status);
  ASSERT_EQ(status.getCode(), 0);
  // Both ways of adding are tried, because an insertion at index 1 has an item before it and one
  // behind it, while an append has items only before it.
  const struct {
    const char* what;
    bool append;
    std::vector<long> types;
  } cases[] = {
      {"append", true, {5, 6, 7}},
      {"insert", false, {5, 7, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tNumberReportable::cloneMode = tNumberReportable::tCloneMode::warningClone;
    long code = 0;
    nLUMO100::iCloneable* clone = original.clone(code);
    // Back to normal before the add: the number 3 then copies without a warning, so a warning seen
    // later can come only from the items already in the copy.
    tNumberReportable::cloneMode = tNumberReportable::tCloneMode::normal;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(code, tNumberReportable::kCloneWarning);
    auto* copy = static_cast<tStatus2Description*>(clone->___CPPKRLDynamicCast(&tStatus2Description::___classID));
    ASSERT_NE(copy, nullptr);
    // The copied array holds exactly its items, so this add reallocates it.
    tStatus2 added;
    // The added status starts at 0, so whatever it holds afterwards was put there by this call.
    if (c.append) {
      copy->addReportItem(7, tNumberReportable(3), added);
    } else {
      copy->insertReportItemAtIndex(1, 7, tNumberReportable(3), added);
    }
    EXPECT_EQ(added.getCode(), tNumberReportable::kCloneWarning);
    EXPECT_EQ(usageTypes(*copy), c.types);
    // The clone belongs to the caller and is given back through the broker, which deletes by
    // recorded class.
    deleteThroughBroker(clone);
  }
}

TEST_F(tDescriptionTest, WhatTheTranslatorThrowsReachesTheCallerUnchanged) {
  // The translator is the caller's code: an exception from any of its calls comes back as it was
  // thrown, from the items, the title and the separators alike, and nothing is left behind.
  for (const char* call : {"usage", "title", "itemSep", "prefix", "i32"}) {
    SCOPED_TRACE(call);
    tStatus2 status;
    tStatus2Description description;
    fillStandard(description, status);
    tRecordingTranslator translator;
    // The recording translator throws when the named call is reached; the standard list leads to
    // all five of them.
    translator.raiseOn = call;
    std::wstring text;
    std::string caught;
    try {
      description.generateReport(translator, text, status);
    } catch (const tRefusedCall& refused) {
      caught = refused.name;
    }
    // An empty string here would mean that nothing was thrown, or that the named call never
    // happened.
    EXPECT_EQ(caught, call);
    // The exception is the whole report: it is not turned into a status code on its way out.
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(tDescriptionTest, ConstructionAllocatesWhateverTheStatusHolds) {
  // The allocator is given the caller's status as it is: a description made while the status
  // holds an error is usable later; only an allocation that fails leaves it without
  // implementation, and -50352 then replaces no error.
  const struct {
    long onEntry;
    bool allocationFails;
    bool made;
    long after;
  } cases[] = {
      {0, false, true, 0},   {-5, false, true, -5},
      {7, false, true, 7},   {0, true, false, kStatusMemoryNotAvailable},
      {-5, true, false, -5}, {7, true, false, kStatusMemoryNotAvailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.onEntry) + (c.allocationFails ? ", allocation fails" : ""));
    tStatus2 status;
    status.getCodeReference() = c.onEntry;
    if (c.allocationFails) moxuTesting::failNthAllocation(1);
    tStatus2Description description(status);
    // Disarmed before the description is used, so the allocations made by addNewline below are not
    // affected.
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status.getCode(), c.after);
    EXPECT_EQ(description.getImplementation() != nullptr, c.made);
    // A separate status is needed, since the first may hold an error that would stop the call
    // before it reaches the implementation.
    tStatus2 later;
    description.addNewline(later);
    EXPECT_EQ(later.getCode(), c.made ? 0 : kStatusNoImplementation);
    EXPECT_EQ(description.getNumberOfReportItems(later), c.made ? 1u : 0u);
  }
}

TEST_F(tDescriptionTest, WithoutImplementationEveryOperationReportsItsLine) {
  // The constructor's allocation fails, which leaves an object without implementation for the rest
  // of the test.
  moxuTesting::failNthAllocation(1);
  tStatus2 constructed;
  tStatus2Description description(constructed);
  EXPECT_EQ(constructed.getCode(), kStatusMemoryNotAvailable);
  EXPECT_EQ(description.getImplementation(), nullptr);

  tRecordingTranslator translator;
  std::wstring text;
  std::string name;
  unsigned long index = 0;
  const tNumberReportable number(1);
  // The line is the one that the call must record in its status. The three find overloads and the
  // other calls have different lines, so a report identifies the call that failed.
  const struct {
    unsigned long line;
    std::function<void(tStatus2&)> call;
  } operations[] = {
      {107, [&](tStatus2& s) { description.addReportItem(1, number, s); }},
      {129, [&](tStatus2& s) { description.addHeader(1, s); }},
      {151, [&](tStatus2& s) { description.addNewline(s); }},
      {173, [&](tStatus2& s) { EXPECT_EQ(description.getNumberOfReportItems(s), 0u); }},
      {195, [&](tStatus2& s) { EXPECT_EQ(description.getUsageTypeAtIndex(0, s), -1); }},
      {220, [&](tStatus2& s) { description.getReportableClassNameAtIndex(0, name, s); }},
      {242, [&](tStatus2& s) { EXPECT_EQ(description.getReportablePtrAtIndex(0, s), nullptr); }},
      {268, [&](tStatus2& s) { EXPECT_EQ(description.findMatchingUsageType(1, index, s, 0), 0u); }},
      {294,
       [&](tStatus2& s) {
         EXPECT_EQ(description.findMatchingReportable(tTitleReportable::staticGetClass(), index, s, 0), 0u);
       }},
      {320, [&](tStatus2& s) { EXPECT_EQ(description.findMatchingReportable(std::string(), index, s, 0), 0u); }},
      {342, [&](tStatus2& s) { description.removeReportItemAtIndex(0, s); }},
      {368, [&](tStatus2& s) { description.replaceReportItemAtIndex(0, 1, number, s); }},
      {394, [&](tStatus2& s) { description.insertReportItemAtIndex(0, 1, number, s); }},
      {509, [&](tStatus2& s) { description.makeEmpty(s); }},
      {534, [&](tStatus2& s) { description.generateReport(translator, text, s); }},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.line);
    tStatus2 status;
    operation.call(status);
    expectLocation(status, kStatusNoImplementation, kDescriptionFile, operation.line);
    // The second round holds an error on entry: the missing implementation must not replace -4.
    tStatus2 failed;
    failed.getCodeReference() = -4;
    operation.call(failed);
    EXPECT_EQ(failed.getCode(), -4);
  }
  // generateReport ran twice above, and neither run reached the translator.
  EXPECT_TRUE(translator.calls.empty());

  long brokerStatus = 0;
  // The calls below take a plain long, which has room for the code but not for a file and line.
  EXPECT_EQ(description.clone(brokerStatus), nullptr);
  EXPECT_EQ(brokerStatus, kStatusNoImplementation);
  nLUMO100::tMemoryObjectWriter writer;
  long writeStatus = 0;
  description.writeExternal(writer, writeStatus);
  EXPECT_EQ(writeStatus, kStatusNoImplementation);
  // Four zero bytes are a valid stream with a count of 0. Reading still fails, and with the memory
  // code rather than the one for a missing implementation.
  EXPECT_EQ(readInto(description, Bytes{0, 0, 0, 0}), kStatusMemoryNotAvailable);

  tStatus2Description whole;
  // whole is an empty list with an implementation. Having none is not equal to having no items,
  // whichever side it stands on.
  EXPECT_FALSE(description == whole);
  EXPECT_FALSE(whole == description);
}

TEST_F(tDescriptionTest, EqualityComparesUsageTypesAndEquivalentReportables) {
  tStatus2 status;
  tStatus2Description a;
  tStatus2Description b;
  EXPECT_TRUE(a == b);  // two empty lists
  fillStandard(a, status);
  EXPECT_FALSE(a == b);
  fillStandard(b, status);
  EXPECT_TRUE(a == b);
  // From here item 1 differs in one respect at a time: first the value, then the class, then the
  // usage type.
  b.replaceReportItemAtIndex(1, 5, tNumberReportable(41), status);
  EXPECT_FALSE(a == b);  // different data
  b.replaceReportItemAtIndex(1, 5, tTitleReportable(), status);
  EXPECT_FALSE(a == b);  // different class
  b.replaceReportItemAtIndex(1, 6, tNumberReportable(42), status);
  EXPECT_FALSE(a == b);  // different usage type
  // Putting back 5 and 42 makes the lists equal again, though the number is a new object; equality
  // looks at content and not at pointers.
  b.replaceReportItemAtIndex(1, 5, tNumberReportable(42), status);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tDescriptionTest, CloneAndAttachToAStatus) {
  tStatus2 status;
  tStatus2Description description;
  fillStandard(description, status);

  long brokerStatus = 0;
  nLUMO100::iCloneable* copy = description.clone(brokerStatus);
  ASSERT_NE(copy, nullptr);
  const auto* cloned =
      static_cast<const tStatus2Description*>(copy->___CPPKRLDynamicCast(&tStatus2Description::___classID));
  ASSERT_NE(cloned, nullptr);
  EXPECT_TRUE(*cloned == description);
  // The clone holds clones of its own.
  EXPECT_NE(cloned->getReportablePtrAtIndex(1, status), description.getReportablePtrAtIndex(1, status));
  deleteThroughBroker(copy, brokerStatus);
  EXPECT_EQ(brokerStatus, 0);

  tStatus2 failure;
  failure.setCode(-12, "driver", "driver/open", 40);
  // The result 1 means that the description was attached; the checks below would otherwise have
  // nothing to look at.
  ASSERT_EQ(failure.setDescription(description), 1u);
  // The attached description is reached as an interface and has to be cast by class ID before it
  // can be compared.
  const auto* attached = static_cast<const tStatus2Description*>(
      failure.getImplementation()->getDescription()->___CPPKRLDynamicCast(&tStatus2Description::___classID));
  ASSERT_NE(attached, nullptr);
  EXPECT_TRUE(*attached == description);
  std::wstring text;
  tRecordingTranslator translator;
  attached->generateReport(translator, text, status);
  // Rendering the attached description gives the same text as the original does in the report
  // test, without its leading text.
  EXPECT_EQ(text, L"[<usage(7)>]<itemSep>[<usage(5)><prefix>]<i32(42)><itemSep><usage(223)>");
}

TEST_F(tDescriptionTest, AReportItemClonesWithItsReportableOrNotAtAll) {
  tStatus2 status;
  const tNumberReportable number(42);
  const tReportItem item(5, &number, status);
  long code = 0;
  nLUMO100::iCloneable* copy = item.clone(code);
  ASSERT_NE(copy, nullptr);
  const auto* cloned = static_cast<const tReportItem*>(copy->___CPPKRLDynamicCast(&tReportItem::___classID));
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->getUsageType(), 5);
  ASSERT_NE(cloned->getReportable(), nullptr);
  // The two items must not share a reportable, or deleting the clone would take it from the
  // original.
  EXPECT_NE(cloned->getReportable(), item.getReportable());
  // Separate objects with the same content: equivalence is asked of the cloned number and answers
  // 1.
  EXPECT_EQ(cloned->getReportable()->isEquivalent(*item.getReportable(), status), 1u);
  deleteThroughBroker(copy, code);

  // A reportable that cannot be copied makes the clone fail; nothing is left behind.
  tNumberReportable::cloneMode = tNumberReportable::tCloneMode::foreignClone;
  // Unlike adding to a description, which keeps an item without reportable, cloning an item
  // returns nothing when its reportable cannot be copied.
  EXPECT_EQ(item.clone(code), nullptr);
  EXPECT_EQ(code, kStatusInterfaceNotOffered);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
