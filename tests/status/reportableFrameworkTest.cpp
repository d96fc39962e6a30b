// The machinery every registered status class shares: the abstract names, casts, the factory and
// deleter, getClass, clone, copying through an interface, deletion through the broker, and the
// two layout reportables built on it.
#include <gtest/gtest.h>

#include <string>

#include "moxuTesting.h"
#include "platform/lumou.h"
#include "tMemoryObjectWriter.h"
#include "status/brokerObjects.h"
#include "status/iReportableTranslatorForEmptyContainers.h"
#include "status/iReportableTranslatorForI64.h"
#include "status/iReportableTranslatorTimeAbsolute.h"
#include "status/iStatus2Description.h"
#include "status/iStringIDToWideStringConverter.h"
#include "status/tReportItem.h"
#include "status/tStatus2.h"
#include "status/tStatus2Description.h"
#include "status/tStatus2DescriptionImplementation.h"
#include "status/tTitleReportable.h"
#include "status/tWhiteSpaceReportable.h"
#include "tRecordingTranslator.h"
#include "testDescription.h"

namespace {

using namespace nTOVAL100;
using nLUMO100::tClass;
using nLUMO100::tObject;

// Drives the shared class machinery from outside: a class is looked up by name, makes an object,
// and the object is cast, cloned or copied and then given back through its deleter or the broker.
// Status travels as an in-out long, and the tests start it at zero, at a positive warning and at a
// negative error to see which of these stops a call. The fixture notes the number of live blocks
// before a test and compares it afterwards, so a test must free what it makes. Allocation faults
// and clone modes are shared static state, which has to be put back before the next test.
struct tFrameworkTest : ::testing::Test {
  void SetUp() override { live = moxuTesting::liveBlockCount(); }
  void TearDown() override {
    // The reset comes first so that a fault still armed when a test stops early cannot reach the
    // next test.
    moxuTesting::resetAllocationFaults();
    // The test body's locals are already destroyed here, so a difference means a heap object that
    // was not given back.
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
  long live = 0;
};

TEST_F(tFrameworkTest, AbstractNamesRefuseInstancesAndDeletion) {
  const char* const names[] = {
      "nTOVAL100::iVariantReportable",
      "nTOVAL100::iStatus2Description",
      "nTOVAL100::iReportableTranslatorForEmptyContainers",
      "nTOVAL100::iReportableTranslatorForI64",
      "nTOVAL100::iReportableTranslatorTimeAbsolute",
      "nTOVAL100::iStringIDToWideStringConverter",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    long status = 0;
    const tClass found = tClass::forName(name, status);
    // Looking up an abstract name succeeds; the refusal comes later, from the factory and the
    // deleter.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(found.newInstance(status), nullptr);
    EXPECT_EQ(status, kStatusAbstractClass);

    // The deleter refuses even a null object, and its code replaces the positive 7 held on entry.
    long warning = 7;
    found.deleteInstance(nullptr, warning);
    EXPECT_EQ(warning, kStatusAbstractClass);
    // A negative status is kept: the factory returns null and leaves -5 rather than writing the
    // abstract class code over it.
    long error = -5;
    EXPECT_EQ(found.newInstance(error), nullptr);
    EXPECT_EQ(error, -5);
  }
  // What staticGetClass names is what the registry finds.
  long status = 0;
  EXPECT_EQ(iVariantReportable::staticGetClass(), tClass::forName("nTOVAL100::iVariantReportable", status));
  EXPECT_EQ(iReportableTranslatorForI64::staticGetClass(status).getName(status),
            "nTOVAL100::iReportableTranslatorForI64");
  // The second word is 0 for a class taken from staticGetClass without a status. Tests below use a
  // non-zero second word as the sign that a class came from a lookup by name.
  EXPECT_EQ(iReportableTranslatorForI64::staticGetClass().getSecondWord(), 0u);
}

TEST_F(tFrameworkTest, ConcreteNamesMakeInstancesOfTheirOwnClass) {
  const struct {
    const char* name;
    nLUMO100::tClassID classID;
    tClass staticClass;
  } classes[] = {
      {"nTOVAL100::tReportItem", &tReportItem::___classID, tReportItem::staticGetClass()},
      {"nTOVAL100::tStatus2Description", &tStatus2Description::___classID, tStatus2Description::staticGetClass()},
      {"nTOVAL100::tStatus2DescriptionImplementation", &tStatus2DescriptionImplementation::___classID,
       tStatus2DescriptionImplementation::staticGetClass()},
      {"nTOVAL100::tTitleReportable", &tTitleReportable::___classID, tTitleReportable::staticGetClass()},
      {"nTOVAL100::tWhiteSpaceReportable", &tWhiteSpaceReportable::___classID, tWhiteSpaceReportable::staticGetClass()},
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(c.name);
    long status = 0;
    const tClass found = tClass::forName(c.name, status);
    // The class found by name and the static one must compare equal, since callers may hold
    // either.
    EXPECT_EQ(found, c.staticClass);
    EXPECT_EQ(c.staticClass.getName(status), c.name);
    tObject* object = found.newInstance(status);
    ASSERT_NE(object, nullptr);
    // The factory returns a plain tObject, so the cast by class ID is what shows that the right
    // concrete class was made.
    EXPECT_NE(object->___CPPKRLDynamicCast(c.classID), nullptr);
    deleteThroughBroker(object, status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(tFrameworkTest, CastsAnswerOwnClassInterfacesAndNothingElse) {
  tTitleReportable title;
  // The casts go through the tObject base, as they do for a caller that does not know the concrete
  // class.
  const tObject& object = title;
  // With several bases an interface can lie at another address than the whole object, so the
  // expected pointer is converted to the interface before it becomes void.
  const void* self = static_cast<const iVariantReportable*>(&title);
  EXPECT_EQ(object.___CPPKRLDynamicCast(&tTitleReportable::___classID), &title);
  EXPECT_EQ(object.___CPPKRLDynamicCast(&iVariantReportable::___classID), self);
  EXPECT_EQ(object.___CPPKRLDynamicCast(&nLUMO100::iCloneable::___classID),
            static_cast<const nLUMO100::iCloneable*>(&title));
  EXPECT_EQ(object.___CPPKRLDynamicCast(&nLUMO100::iExternalizable::___classID),
            static_cast<const nLUMO100::iExternalizable*>(&title));
  EXPECT_EQ(object.___CPPKRLDynamicCast(&tObject::___classID), &object);
  // A sibling class and an interface that the title does not implement both answer null, although
  // they belong to the same framework.
  EXPECT_EQ(object.___CPPKRLDynamicCast(&tWhiteSpaceReportable::___classID), nullptr);
  EXPECT_EQ(object.___CPPKRLDynamicCast(&iStatus2Description::___classID), nullptr);
  EXPECT_EQ(tTitleReportable::___CPPKRLCast(static_cast<tTitleReportable*>(nullptr), &tTitleReportable::___classID),
            nullptr);
  // Every class has a class ID of its own.
  EXPECT_NE(static_cast<const void*>(&tTitleReportable::___classID),
            static_cast<const void*>(&tWhiteSpaceReportable::___classID));
  EXPECT_NE(static_cast<const void*>(&tTitleReportable::___classID),
            static_cast<const void*>(&iVariantReportable::___classID));
}

TEST_F(tFrameworkTest, FactoryGetClassAndDeleterThroughTheRegistry) {
  long status = 0;
  const tClass found = tClass::forName("nTOVAL100::tWhiteSpaceReportable", status);
  tObject* object = found.newInstance(status);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->___CPPKRLDynamicCast(&tWhiteSpaceReportable::___classID), nullptr);
  // Nothing recorded yet: getClass records the class's own implementation.
  EXPECT_EQ(object->getTObjectClass(status).getImplementation(), nullptr);
  // Order matters: getClass fills in the recorded class, which was empty one line earlier, and the
  // next line reads it back with getTObjectClass.
  EXPECT_EQ(object->getClass(status), tWhiteSpaceReportable::staticGetClass());
  EXPECT_EQ(object->getTObjectClass(status), tWhiteSpaceReportable::staticGetClass());
  EXPECT_EQ(object->getClass(status).getName(status), "nTOVAL100::tWhiteSpaceReportable");

  long negative = -3;
  found.deleteInstance(object, negative);  // refused: the object stays
  // One block more than at the start: the deletion with -3 on entry left the object alive, so it
  // can be deleted properly below.
  EXPECT_EQ(moxuTesting::liveBlockCount(), live + 1);
  found.deleteInstance(object, status);
  EXPECT_EQ(status, 0);

  // The next allocation fails, so the factory must return null and put the memory code into a
  // status that was 0.
  moxuTesting::failNthAllocation(1);
  EXPECT_EQ(found.newInstance(status), nullptr);
  EXPECT_EQ(status, kStatusMemoryNotAvailable);
}

TEST_F(tFrameworkTest, CloneMakesARegisteredCopyOrNothing) {
  tTitleReportable title;
  long status = 0;
  nLUMO100::iCloneable* copy = title.clone(status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(status, 0);
  // The clone comes back as iCloneable; its own cast shows that it is again a title.
  EXPECT_NE(copy->___CPPKRLDynamicCast(&tTitleReportable::___classID), nullptr);
  deleteThroughBroker(copy, status);
  EXPECT_EQ(status, 0);

  // Two ways to get no clone: with -5 on entry the allocator works, so the held error is what
  // stops the call, and the code stays -5. With 0 on entry the allocation fails and the memory
  // code is written.
  for (long start : {-5L, 0L}) {
    long failing = start;
    if (start == 0) moxuTesting::failNthAllocation(1);
    EXPECT_EQ(title.clone(failing), nullptr);
    EXPECT_EQ(failing, start == 0 ? kStatusMemoryNotAvailable : start);
  }
}

TEST_F(tFrameworkTest, CopyThroughInterfaceRecordsTheClassFoundByName) {
  tWhiteSpaceReportable space;
  long status = 0;
  iVariantReportable* copy = copyThroughInterface<iVariantReportable>(space, status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(status, 0);
  // A non-zero second word shows that the copy carries a class found by name, recorded before
  // getClass is called on it.
  EXPECT_NE(copy->getTObjectClass(status).getSecondWord(), 0u);
  EXPECT_EQ(copy->getClass(status), tWhiteSpaceReportable::staticGetClass());
  deleteThroughBroker(copy, status);

  // A clone that does not offer the interface asked for is deleted again.
  EXPECT_EQ(copyThroughInterface<iStatus2Description>(space, status), nullptr);
  // The fixture's block count covers the rest: if the rejected clone were still alive, the test
  // would fail in TearDown.
  EXPECT_EQ(status, kStatusInterfaceNotOffered);

  // An object that is not cloneable.
  statusTest::tNoteDescription note("n");
  // The clone mode is static and applies to other notes too, so it is set back to normal at the
  // end of the test.
  statusTest::tNoteDescription::cloneMode = statusTest::tNoteDescription::tCloneMode::notCloneable;
  // The positive 5 does not stop the copy, and the failure code then replaces it.
  long other = 5;
  EXPECT_EQ(copyThroughInterface<iStatus2Description>(note, other), nullptr);
  EXPECT_EQ(other, kStatusInterfaceNotOffered);
  statusTest::tNoteDescription::cloneMode = statusTest::tNoteDescription::tCloneMode::normal;
}

TEST_F(tFrameworkTest, DeletionThroughTheBrokerFoldsItsOwnCode) {
  long status = 0;
  tObject* object = tTitleReportable::staticGetClass().newInstance(status);
  ASSERT_NE(object, nullptr);
  long warning = 9;
  deleteThroughBroker(object, warning);  // deleted although the caller holds a warning
  EXPECT_EQ(warning, 9);
  // Counted at once, because the unchanged 9 alone does not tell whether the object was freed.
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);

  // An abstract class's deleter refuses; its code reaches the caller.
  struct tAbstractlyRecorded : tTitleReportable {
  } stackObject;
  // Recording an abstract class on a stack object leads the broker to a deleter that refuses. With
  // the object's own class recorded, the broker would try to free stack memory.
  stackObject.setTObjectClass(iVariantReportable::staticGetClass(), status);
  long error = 0;
  deleteThroughBroker(&stackObject, error);
  EXPECT_EQ(error, kStatusAbstractClass);
  deleteThroughBroker(nullptr, error);
}

TEST_F(tFrameworkTest, LayoutReportablesRenderCompareAndStreamNothing) {
  statusTest::tRecordingTranslator translator;
  tTitleReportable title;
  tWhiteSpaceReportable space;
  std::wstring text = L"head";
  tStatus2 failed;
  failed.getCodeReference() = -7;
  // The title puts brackets around the text already present, so head becomes [head].
  title.generateReport(translator, text, failed);  // the title does not look at the status
  EXPECT_EQ(text, L"[head]");
  space.generateReport(translator, text, failed);
  EXPECT_EQ(text, L"[head]");
  // The recorded entry is the call's name and the status code it saw. The single entry also shows
  // that the white space made no call.
  EXPECT_EQ(translator.calls, std::vector<std::string>{"title@-7"});

  tStatus2 status;
  tTitleReportable otherTitle(status);
  EXPECT_EQ(title.isEquivalent(otherTitle, status), 1u);
  // Equivalence is asked in both directions, since each class has its own comparison and both must
  // reject the other class.
  EXPECT_EQ(title.isEquivalent(space, status), 0u);
  EXPECT_EQ(space.isEquivalent(title, status), 0u);

  // A copy is fresh; assignment takes the recorded class.
  long code = 0;
  // The source gets a recorded class first; without it, copying and assigning would look the same
  // below.
  title.setTObjectClass(tClass::forName("nTOVAL100::tTitleReportable", code), code);
  const tTitleReportable copied(title);
  EXPECT_EQ(copied.getTObjectClass(code).getImplementation(), nullptr);
  otherTitle = title;
  EXPECT_NE(otherTitle.getTObjectClass(code).getSecondWord(), 0u);

  nLUMO100::tMemoryObjectWriter writer;
  space.writeExternal(writer, code);
  title.writeExternal(writer, code);
  // Layout reportables carry no data, so writing two of them adds no byte. In a stream their body
  // length is therefore 0.
  EXPECT_EQ(writer.getSize(), 0u);
  EXPECT_EQ(code, 0);
}

}  // namespace
