// The status value: acceptance rule, sharing of the implementation object, locations,
// descriptions and allocation failure.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "moxuTesting.h"
#include "status/tStatus2.h"
#include "testDescription.h"

namespace {

using nTOVAL100::tStatus2;
using statusTest::tNoteDescription;

// Makes a status holding code: with a location, or as a bare code (no implementation).
tStatus2 statusWith(long code, bool withLocation) {
  tStatus2 status;
  if (withLocation) {
    status._allocateImplementationObjectWithoutStackTrace(code, "comp", "file", 1, nullptr);
  } else {
    status.getCodeReference() = code;
  }
  return status;
}

// Checks that each test frees what it allocated. The locals of the test body are gone before
// TearDown counts, so references still held by a status there do not disturb the comparison.
struct tLeakCheck : ::testing::Test {
  void SetUp() override { live = moxuTesting::liveBlockCount(); }
  void TearDown() override {
    moxuTesting::resetAllocationFaults();
    // The mode is static and would otherwise carry over into the next test when this one ends
    // early.
    tNoteDescription::cloneMode = tNoteDescription::tCloneMode::normal;
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
  long live = 0;
};

const struct tAcceptanceCase {
  long current;
  long incoming;
  bool taken;
} kAcceptance[] = {
    {0, 0, false}, {0, 5, true},   {0, -3, true},   {5, 0, false},  {5, 7, false},     {5, 5, false},
    {5, -3, true}, {-3, 5, false}, {-3, -4, false}, {-3, 0, false}, {0, -50352, true}, {88800, -88302, true},
};

TEST_F(tLeakCheck, AcceptanceRuleForSetCodeMergeAndBareCodes) {
  for (const auto& c : kAcceptance) {
    const long expected = c.taken ? c.incoming : c.current;
    SCOPED_TRACE(std::to_string(c.current) + " <- " + std::to_string(c.incoming));

    // The same rule on a plain long, without a status object.
    long bare = c.current;
    EXPECT_EQ(nTOVAL100::foldStatus(bare, c.incoming), c.taken);
    EXPECT_EQ(bare, expected);

    tStatus2 set = statusWith(c.current, true);
    // Kept to tell a refused code, which must leave the very same object in place, from a replaced
    // location.
    const nTOVAL100::tStatus2Implementation* before = set.getImplementation();
    EXPECT_EQ(set.setCode(c.incoming, "tovalu", "source/status/x", 12), c.taken ? 1u : 0u);
    EXPECT_EQ(set.getCode(), expected);
    if (c.taken) {
      ASSERT_NE(set.getImplementation(), nullptr);
      EXPECT_EQ(set.getImplementation()->getLineNumber(), 12u);
      EXPECT_EQ(set.getImplementation()->getCode(), c.incoming);
    } else {
      EXPECT_EQ(set.getImplementation(), before);
    }

    // A merge takes the other's implementation along with its code. When the other has none, a
    // taken merge leaves this status without one too, and its former location is gone.
    for (bool otherHasLocation : {true, false}) {
      tStatus2 merged = statusWith(c.current, true);
      const tStatus2 other = statusWith(c.incoming, otherHasLocation);
      const nTOVAL100::tStatus2Implementation* own = merged.getImplementation();
      EXPECT_EQ(merged.merge(other), c.taken ? 1u : 0u);
      EXPECT_EQ(merged.getCode(), expected);
      // Compares pointers, so a taken merge has to share the other's object instead of copying it.
      EXPECT_EQ(merged.getImplementation(), c.taken ? other.getImplementation() : own);
    }
  }
}

TEST_F(tLeakCheck, CodesBehaveAs32Bit) {
  // Where long has 32 bits, as on Windows, these values do not fit and there is nothing to test.
  if (sizeof(long) > 4) {
    tStatus2 status;
    status.getCodeReference() = static_cast<long>(0x1FFFFFFFBLL);
    // The low 32 bits of 0x1FFFFFFFB are 0xFFFFFFFB, which is -5 as a signed 32-bit number.
    EXPECT_EQ(status.getCode(), -5);
    // The low word is 7, and the held -5 does not give way to a positive code.
    EXPECT_EQ(status.setCode(static_cast<long>(0x100000007LL), "c", "f", 1), 0u);
    // The low word is 0, so this counts as no code at all although the long is not zero.
    EXPECT_FALSE(nTOVAL100::statusAccepts(0, static_cast<long>(0x100000000LL)));
    // A folded word keeps only the low 32 bits as the code, whatever the upper bits held.
    for (const auto& c : {std::pair<long long, long>{0xFFFFFFFBLL, -5}, {0x100000007LL, 7}, {0x2FFFFFFFFLL, -1}}) {
      long word = 0;
      EXPECT_TRUE(nTOVAL100::foldStatus(word, static_cast<long>(c.first)));
      // As a 64-bit long, 0xFFFFFFFB would be 4294967291. Folding has to extend the sign of the
      // low word to give -5.
      EXPECT_EQ(word, c.second);
    }
  }
}

TEST_F(tLeakCheck, CopiesShareOneImplementation) {
  tStatus2 original;
  original.setCode(-1, "tovalu", "file", 3);
  const nTOVAL100::tStatus2Implementation* shared = original.getImplementation();
  ASSERT_NE(shared, nullptr);
  {
    tStatus2 copy(original);
    tStatus2 assigned;
    assigned = copy;
    EXPECT_EQ(copy.getImplementation(), shared);
    EXPECT_EQ(assigned.getImplementation(), shared);
    EXPECT_EQ(assigned.getCode(), -1);
    // The holders are original, copy and assigned.
    EXPECT_EQ(shared->getReferenceCount(), 3u);

    // Assigning a status without implementation drops the reference.
    assigned = tStatus2();
    EXPECT_EQ(assigned.getImplementation(), nullptr);
    EXPECT_EQ(assigned.getCode(), 0);
    // Only original and copy are left; when the block ends, copy lets go as well and the count
    // falls to 1.
    EXPECT_EQ(shared->getReferenceCount(), 2u);
  }
  EXPECT_EQ(shared->getReferenceCount(), 1u);
  // A new location replaces the shared object of this status only.
  tStatus2 copy(original);
  // Makes a new object for original and releases the old one. The pointer in shared stays valid
  // only because copy still holds it, now as its single owner.
  original._allocateImplementationObject(-2, "tovalu", "file", 4, nullptr);
  EXPECT_NE(original.getImplementation(), shared);
  EXPECT_EQ(copy.getImplementation(), shared);
  EXPECT_EQ(shared->getReferenceCount(), 1u);
}

TEST_F(tLeakCheck, SelfAssignmentChangesNothing) {
  tStatus2 status;
  status.setCode(7, "tovalu", "file", 9);
  const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
  // The reference hides the self-assignment from the compiler, which might otherwise warn about
  // it.
  tStatus2& alias = status;
  status = alias;
  EXPECT_EQ(status._assign(alias), 1u);
  EXPECT_EQ(status.getImplementation(), implementation);
  // Releasing the held object before taking it again would destroy it here, as this is the only
  // reference.
  EXPECT_EQ(implementation->getReferenceCount(), 1u);
  EXPECT_EQ(status.getCode(), 7);
  EXPECT_STREQ(implementation->getFileName(), "file");
}

TEST_F(tLeakCheck, NamesKeepTheirLastCharacters) {
  // The component keeps at most 23 characters: of these 30 the first 7 are cut, which is
  // substr(7).
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  // A file name keeps at most 100 characters, so all 50 of the p's are cut. The second case starts
  // behind the cut parts and fits exactly, with nothing left to cut.
  const std::string longFile = std::string(50, 'p') + std::string(100, 'f');
  const struct {
    const char* component;
    const char* file;
    std::string storedComponent;
    std::string storedFile;
  } cases[] = {
      {thirty.c_str(), longFile.c_str(), thirty.substr(7), std::string(100, 'f')},
      {thirty.c_str() + 7, longFile.c_str() + 50, thirty.substr(7), std::string(100, 'f')},
      {nullptr, nullptr, "", ""},
      {"", "f", "", "f"},
  };
  for (const auto& c : cases) {
    tStatus2 status;
    status._allocateImplementationObjectWithoutStackTrace(-1, c.component, c.file, 5, nullptr);
    const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(implementation->getComponentName(), c.storedComponent);
    EXPECT_EQ(implementation->getFileName(), c.storedFile);
    // The arrays are zero behind the text.
    const char* component = implementation->getComponentName();
    // Starts at the terminator and runs to the end of the 24-byte array. The whole array goes into
    // the stream, so bytes left over from elsewhere would be written along with the name.
    for (unsigned i = static_cast<unsigned>(c.storedComponent.size()); i < 24; ++i) EXPECT_EQ(component[i], 0);
    const char* file = implementation->getFileName();
    for (unsigned i = static_cast<unsigned>(c.storedFile.size()); i < 101; ++i) EXPECT_EQ(file[i], 0);
  }
}

TEST_F(tLeakCheck, NewLocationMayBeTakenFromTheOneItReplaces) {
  // The held implementation is the only reference: the new one must be made from its names and
  // description before it goes.
  for (bool captureStack : {true, false}) {
    SCOPED_TRACE(captureStack);
    tStatus2 status;
    status.setCode(-3, "a component", "dir/a file", 12);
    ASSERT_EQ(status.setDescription(tNoteDescription("carried over")), 1u);
    const nTOVAL100::tStatus2Implementation* old = status.getImplementation();
    const std::uint32_t made =
        captureStack
            ? status._allocateImplementationObject(-4, old->getComponentName(), old->getFileName(),
                                                   old->getLineNumber(), old->getDescription())
            : status._allocateImplementationObjectWithoutStackTrace(-4, old->getComponentName(), old->getFileName(),
                                                                    old->getLineNumber(), old->getDescription());
    EXPECT_EQ(made, 1u);
    const nTOVAL100::tStatus2Implementation* now = status.getImplementation();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(status.getCode(), -4);
    EXPECT_STREQ(now->getComponentName(), "a component");
    EXPECT_STREQ(now->getFileName(), "dir/a file");
    EXPECT_EQ(now->getLineNumber(), 12u);
    ASSERT_NE(now->getDescription(), nullptr);
    const auto* note = static_cast<const tNoteDescription*>(
        now->getDescription()->___CPPKRLDynamicCast(&tNoteDescription::___classID));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getNote(), "carried over");
  }
}

TEST_F(tLeakCheck, StackIsCapturedOnlyWhenAsked) {
  tStatus2 with;
  tStatus2 without;
  EXPECT_EQ(with._allocateImplementationObject(-1, "c", "f", 1, nullptr), 1u);
  EXPECT_EQ(without._allocateImplementationObjectWithoutStackTrace(-1, "c", "f", 1, nullptr), 1u);
  // copyStackTrace fills ten entries, so the array must have room for all of them.
  unsigned __int64 captured[10];
  with.getImplementation()->copyStackTrace(captured);
  EXPECT_NE(captured[0], 0u);
  EXPECT_EQ(captured[0], with.getImplementation()->getStackTrace()[0]);
  for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(without.getImplementation()->getStackTrace()[i], 0u);
}

TEST_F(tLeakCheck, ImplementationThatCannotBeAllocated) {
  const struct {
    long code;
    long result;
  } cases[] = {{5, -50352}, {0, -50352}, {-7, -7}};
  for (const auto& c : cases) {
    tStatus2 status;
    // Gives the status an earlier location before the fault is armed, so the test also shows that
    // a failed replacement does not leave the old one behind.
    status.setCode(3, "c", "f", 1);
    moxuTesting::failNthAllocation(1);
    EXPECT_EQ(status._allocateImplementationObject(c.code, "c", "f", 2, nullptr), 0u);
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status.getImplementation(), nullptr) << c.code;
    // Codes 5 and 0 become -50352, so the failure is not lost; -7 is negative already and is kept.
    EXPECT_EQ(status.getCode(), c.result) << c.code;
  }
  // setCode goes the same way: the code is taken, the location is lost.
  tStatus2 status;
  moxuTesting::failNthAllocation(1);
  // The return value tells that the code was accepted, not that a location exists.
  EXPECT_EQ(status.setCode(-9, "c", "f", 1), 1u);
  EXPECT_EQ(status.getCode(), -9);
  EXPECT_EQ(status.getImplementation(), nullptr);
}

TEST_F(tLeakCheck, DescriptionIsAttachedAsAClone) {
  const tNoteDescription first("first");
  tStatus2 status;
  // Code 0: nothing is made.
  EXPECT_EQ(status.setDescription(first), 0u);
  EXPECT_EQ(status.getImplementation(), nullptr);

  status.setCode(-4, "tovalu", "source/x", 8);
  EXPECT_EQ(status.setDescription(first), 1u);
  const auto* held = status.getImplementation()->getDescription();
  ASSERT_NE(held, nullptr);
  // The status holds a clone of its own, so the caller's object may end before the status does.
  EXPECT_NE(held, &first);
  long brokerStatus = 0;
  // The clone was looked up again by name, so its class has a non-zero second word.
  EXPECT_NE(held->getTObjectClass(brokerStatus).getSecondWord(), 0u);
  const auto* note = static_cast<const tNoteDescription*>(held->___CPPKRLDynamicCast(&tNoteDescription::___classID));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->getNote(), "first");

  // A second description is refused; the first stays.
  EXPECT_EQ(status.setDescription(tNoteDescription("second")), 0u);
  // The pointer is the same as before, so the refused second description did not even replace the
  // first by an equal copy.
  EXPECT_EQ(status.getImplementation()->getDescription(), held);
  EXPECT_EQ(status.getCode(), -4);
}

TEST_F(tLeakCheck, LegacyInterfaceStatusGetsALocationWithTheDescription) {
  tStatus2 status;
  // A bare code without a location, as left by code that writes through the reference. For such a
  // status setDescription first has to make an implementation that can hold the description.
  status.getCodeReference() = -50020;
  EXPECT_EQ(status.setDescription(tNoteDescription("legacy")), 1u);
  const nTOVAL100::tStatus2Implementation* implementation = status.getImplementation();
  ASSERT_NE(implementation, nullptr);
  EXPECT_EQ(status.getCode(), -50020);
  EXPECT_STREQ(implementation->getComponentName(), "");
  // The fixed text stands in for a file name. It has 99 characters and so just fits the limit of
  // 100 without being cut at the front.
  EXPECT_STREQ(implementation->getFileName(),
               "Status set in code using legacy interface, stack trace reflects where the code exited the "
               "interface");
  EXPECT_EQ(implementation->getLineNumber(), 0u);
  // The stack is captured in setDescription, since nothing was recorded when the bare code was
  // set.
  EXPECT_NE(implementation->getStackTrace()[0], 0u);
  EXPECT_NE(implementation->getDescription(), nullptr);

  char text[1024];
  status.toString(text, sizeof text);
  EXPECT_NE(std::string(text).find("\n\tComponent Name = \n\tFile Name = Status set in code using legacy "
                                   "interface, stack trace reflects where the code exited the interface\n\t"
                                   "Line Number = 0\n"),
            std::string::npos);
}

TEST_F(tLeakCheck, DescriptionThatCannotBeClonedIsNotAttached) {
  using tMode = tNoteDescription::tCloneMode;
  const struct {
    const char* what;
    tMode mode;
    // Number of the allocation that has to fail, counted from the moment the fault is armed; 0
    // arms none.
    unsigned long failAllocation;
  } cases[] = {
      {"no iCloneable part", tMode::notCloneable, 0},
      {"clone is no description", tMode::foreignClone, 0},
      {"clone without memory", tMode::normal, 1},
  };
  for (const auto& c : cases) {
    const tNoteDescription description("d");
    tStatus2 status;
    status.setCode(6, "c", "f", 1);
    tNoteDescription::cloneMode = c.mode;
    // The status has its location already, so the clone is the first allocation inside
    // setDescription.
    if (c.failAllocation != 0) moxuTesting::failNthAllocation(c.failAllocation);
    EXPECT_EQ(status.setDescription(description), 0u) << c.what;
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status.getImplementation()->getDescription(), nullptr) << c.what;
    EXPECT_EQ(status.getCode(), 6) << c.what;

    // On the legacy path the location is made all the same, without description.
    tStatus2 legacy;
    legacy.getCodeReference() = 2;
    // Here the implementation is allocated first and the clone second, so the fault moves one
    // further: 1 becomes 2.
    if (c.failAllocation != 0) moxuTesting::failNthAllocation(c.failAllocation + 1);
    // Returns 1 although no description was attached, because the location was made.
    EXPECT_EQ(legacy.setDescription(description), 1u) << c.what;
    moxuTesting::resetAllocationFaults();
    ASSERT_NE(legacy.getImplementation(), nullptr) << c.what;
    EXPECT_EQ(legacy.getImplementation()->getDescription(), nullptr) << c.what;
    EXPECT_EQ(legacy.getCode(), 2) << c.what;
    tNoteDescription::cloneMode = tMode::normal;
  }
}

TEST_F(tLeakCheck, DescriptionOperatorsUseThePlatformAllocator) {
  const unsigned long before = moxuTesting::allocationCount();
  long status = -1;
  // With a negative status the operator returns null without asking the allocator, and the
  // constructor is not run. The status keeps its value.
  EXPECT_EQ(new (0u, &status) tNoteDescription, nullptr);
  EXPECT_EQ(moxuTesting::allocationCount(), before);
  EXPECT_EQ(status, -1);

  status = 0;
  auto* made = new (0u, &status) tNoteDescription("x");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live + 1);
  delete made;

  moxuTesting::failNthAllocation(1);
  EXPECT_EQ(new (0u, &status) tNoteDescription, nullptr);
  EXPECT_EQ(status, -50352);
  moxuTesting::failNthAllocation(1);
  // Without a status to report to, a failed allocation still gives null and throws nothing.
  EXPECT_EQ(new tNoteDescription, nullptr);
  auto* array = new (0u) tNoteDescription[2];
  ASSERT_NE(array, nullptr);
  delete[] array;

  // The interface's own text is empty.
  char text[4] = "abc";
  made = new tNoteDescription;
  // The qualified call bypasses the override in tNoteDescription and reaches the interface's own
  // version.
  made->iStatus2Description::toString(text, sizeof text);
  EXPECT_STREQ(text, "");
  text[0] = 'z';
  made->iStatus2Description::toString(text, 0);
  made->iStatus2Description::toString(nullptr, 4);
  // Neither a size of 0 nor a null buffer may lead to a write, so the z put in above is still
  // there.
  EXPECT_EQ(text[0], 'z');
  delete made;
}

}  // namespace
