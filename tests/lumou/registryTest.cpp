// Class registry, tClass words, instance making and the cast chain of the broker stand-in.
#include <gtest/gtest.h>

#include "moxuTesting.h"
#include "sampleObject.h"

namespace {

using namespace nLUMO100;
using lumouTest::tSample;

// Only the address of this variable counts. A class ID is the address of a static pointer, so this
// one yields an ID that matches no class in the cast chain of a sample.
void* gOtherClassID = nullptr;

TEST(Registry, ForNameFindsTheLiveRegistration) {
  long status = 0;
  const tClass found = tClass::forName(tSample::kName, status);
  EXPECT_EQ(status, 0);
  // Equality has to hold although the two handles differ in their second word: forName gives a
  // nonzero one, staticGetClass passes 0. The comparison therefore must not take the second word
  // into account.
  EXPECT_EQ(found, tSample::staticGetClass());
  EXPECT_NE(found.getSecondWord(), 0u);
  EXPECT_EQ(tSample::staticGetClass().getSecondWord(), 0u);
  EXPECT_EQ(found.getName(status), tSample::kName);
  EXPECT_EQ(found.getImplementation()->getClassID(), &tSample::___classID);
}

TEST(Registry, UnknownNamesAndNullClasses) {
  long status = 0;
  const tClass missing = tClass::forName("lumouTest::nothing", status);
  EXPECT_EQ(status, kLumoStatusClassNotFound);
  EXPECT_EQ(missing.getImplementation(), nullptr);

  // An error already held is kept, and nothing is made.
  status = -7;
  // The sample class is registered and its factory works, so the null result here can only come
  // from the negative status.
  EXPECT_EQ(tSample::staticGetClass().newInstance(status), nullptr);
  EXPECT_EQ(status, -7);

  status = 0;
  // A default tClass has no implementation to ask for a factory. With a status of 0 this is
  // reported as a class that was not found.
  EXPECT_EQ(tClass().newInstance(status), nullptr);
  EXPECT_EQ(status, kLumoStatusClassNotFound);
  // A positive status does not block the call the way -7 did above: the 3 is replaced by the
  // error.
  status = 3;
  EXPECT_EQ(tClass().getName(status), "");
  EXPECT_EQ(status, kLumoStatusClassNotFound);
}

TEST(Registry, SecondRegistrationOfANameIsRefused) {
  long status = 0;
  {
    // A registration lasts as long as its object, so the nested scopes decide the order in which
    // the two end: second goes first, then first. The factories and IDs differ to make them two
    // distinct classes that compete for one name.
    const tClassImplementation first("lumouTest::twice", lumouTest::makeSample, lumouTest::deleteSample,
                                     &tSample::___classID);
    {
      const tClassImplementation second("lumouTest::twice", lumouTest::failingFactory, lumouTest::deleteSample,
                                        &gOtherClassID);
      EXPECT_TRUE(first.isRegistered());
      EXPECT_FALSE(second.isRegistered());
      EXPECT_EQ(tClass::forName("lumouTest::twice", status).getImplementation(), &first);
    }
    // The refused one going away does not take the name with it.
    EXPECT_EQ(tClass::forName("lumouTest::twice", status).getImplementation(), &first);
    EXPECT_EQ(status, 0);
  }
  // The outer scope has closed, so the name is free again. Only the status is of interest here.
  tClass::forName("lumouTest::twice", status);
  EXPECT_EQ(status, kLumoStatusClassNotFound);
}

TEST(Registry, NewAndDeleteInstanceRunFactoryAndDeleter) {
  // The count is taken before the object is made. It notices samples because their operator new
  // gets its block from _memNewUsingCRT.
  const long live = moxuTesting::liveBlockCount();
  long status = 0;
  tObject* object = tClass::forName(tSample::kName, status).newInstance(status);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live + 1);
  // The object was made through the handle from forName and is deleted through the static one.
  // Both lead to the same implementation and so to the same deleter.
  tSample::staticGetClass().deleteInstance(object, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);

  const tClassImplementation failing("lumouTest::failing", lumouTest::failingFactory, lumouTest::deleteSample,
                                     &gOtherClassID);
  // The factory's own error comes through newInstance unchanged. The status must not be negative
  // on entry, since failingFactory keeps an error it is given.
  EXPECT_EQ(tClass::forName("lumouTest::failing", status).newInstance(status), nullptr);
  EXPECT_EQ(status, -88306);
}

TEST(Objects, RecordedClassIsCopiedAndAssigned) {
  long status = 0;
  tSample a;
  EXPECT_EQ(a.getTObjectClass(status).getImplementation(), nullptr);
  a.setTObjectClass(tClass::forName(tSample::kName, status), status);
  // tSample forbids copying, so only its tObject part is copied, and with it the recorded class.
  tObject copy(a);
  EXPECT_EQ(copy.getTObjectClass(status), tSample::staticGetClass());
  tObject assigned;
  assigned = a;
  // Comparing handles would not reveal a lost second word, because equality ignores it. Hence the
  // direct look at the word that forName supplied.
  EXPECT_NE(assigned.getTObjectClass(status).getSecondWord(), 0u);
  // A status that holds an error leaves the recorded class alone.
  status = -1;
  assigned.setTObjectClass(tClass(), status);
  EXPECT_EQ(assigned.getTObjectClass(status), tSample::staticGetClass());
}

TEST(Objects, CastChainAnswersEveryBaseAndNothingElse) {
  tSample sample;
  tObject* object = sample.___ORBGetTObject();
  EXPECT_EQ(object, static_cast<tObject*>(&sample));
  // Each ID is paired with the address that static_cast gives for that base. The bases may lie at
  // different offsets within the sample, so a cast that returned the plain object address for each
  // ID could fail here.
  const struct {
    tClassID id;
    const void* expected;
  } cases[] = {
      {&tSample::___classID, &sample},
      {&iCloneableExternalizable::___classID, static_cast<iCloneableExternalizable*>(&sample)},
      {&iCloneable::___classID, static_cast<iCloneable*>(&sample)},
      {&iExternalizable::___classID, static_cast<iExternalizable*>(&sample)},
      {&tObject::___classID, object},
      {&tGUID::___classID, nullptr},
      {&gOtherClassID, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(object->___CPPKRLDynamicCast(c.id), c.expected);
    EXPECT_EQ(static_cast<const tObject*>(object)->___CPPKRLDynamicCast(c.id), c.expected);
  }
  // A null pointer has to stay null even when the ID matches.
  EXPECT_EQ(iCloneable::___CPPKRLCast(static_cast<iCloneable*>(nullptr), &iCloneable::___classID), nullptr);
  EXPECT_EQ(tObject::___CPPKRLCast(static_cast<tObject*>(nullptr), &tObject::___classID), nullptr);
}

TEST(GUID, WordsCompareAndCast) {
  const tGUID a(1, 2, 3, 0xFFFFFFFFu);
  tGUID b(a);
  EXPECT_EQ(a, b);
  for (unsigned i = 0; i < tGUID::kWordCount; ++i) {
    tGUID c(a);
    // Each pass starts from a new copy, so exactly one word differs. For word 0 the value 1
    // becomes 0x81, which shows that the comparison covers that word.
    c.setWord(i, c.getWord(i) ^ 0x80u);
    EXPECT_NE(a, c) << i;
  }
  // Index 4 lies one past the last word: the write is ignored and the read gives 0, so b still
  // equals a.
  b.setWord(4, 9);
  EXPECT_EQ(b.getWord(4), 0u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b.___CPPKRLDynamicCast(&tGUID::___classID), &b);
  EXPECT_EQ(b.___CPPKRLDynamicCast(&iExternalizable::___classID), static_cast<iExternalizable*>(&b));
  EXPECT_EQ(b.___CPPKRLDynamicCast(&iCloneable::___classID), nullptr);
}

}  // namespace
