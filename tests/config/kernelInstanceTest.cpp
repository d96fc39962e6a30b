// Kernel instances through the recording twin: every command record byte for byte, the
// send-when-full rule, and the failures of creation and teardown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/iConfigTunnel.h"
#include "config/internal/tInstanceRegistry.h"
#include "config/internal/tKernelInstance.h"
#include "moxuTesting.h"
#include "tRecordingTwinSession.h"

using nTOVAL100::tInstanceRegistry;
using nTOVAL100::tKernelInstance;
using tovaluTest::addressOf;
using tovaluTest::tRecordedBlock;
using tovaluTest::u32At;
using tovaluTest::u64At;

namespace {

// Field offsets of the block as the twin reads it.
constexpr std::size_t kHandleOffset = 0;
constexpr std::size_t kCountOffset = 4;
// Records follow the 8-byte header at 32 bytes each: record 0 starts at 8 and record 15 at 488,
// ending at 520, the size of the block. Within a record the opcode comes first and the arguments
// stand at 8, 16 and 24.
std::size_t recordOffset(std::size_t i) { return 8 + 32 * i; }

// The opcodes the tests expect are 1 acquire, 2 release, 3 configure without a text, 4 configure
// with a text, 5 inquire, 6 push and 7 pop. Arguments a command does not use must be zero.
struct tExpectedRecord {
  std::uint32_t opcode;
  std::uint64_t argument1;
  std::uint64_t argument2;
  std::uint64_t argument3;
};

// A block as sent: size 520, zero reserved arguments, the kernel handle, count 1 and the record.
void expectSingleRecordBlock(const tRecordedBlock& block, std::uint32_t kernelHandle, const tExpectedRecord& r) {
  // The size does not depend on the count: a block with one record is still sent whole.
  EXPECT_EQ(block.size, 520u);
  EXPECT_EQ(block.reserved1, 0u);
  EXPECT_EQ(block.reserved2, 0u);
  // Fatal, because the reads below use fixed offsets and need all 520 bytes.
  ASSERT_EQ(block.bytes.size(), 520u);
  EXPECT_EQ(u32At(block, kHandleOffset), kernelHandle);
  EXPECT_EQ(u32At(block, kCountOffset), 1u);
  EXPECT_EQ(u32At(block, recordOffset(0)), r.opcode);
  EXPECT_EQ(u64At(block, recordOffset(0) + 8), r.argument1);
  EXPECT_EQ(u64At(block, recordOffset(0) + 16), r.argument2);
  EXPECT_EQ(u64At(block, recordOffset(0) + 24), r.argument3);
}

class KernelInstance : public tovaluTest::RecordingTwinTest {
 protected:
  // Taking the blocks also empties the twin's recording. A bare call to this therefore discards
  // what earlier steps sent, so that the next check sees only its own blocks.
  std::vector<tRecordedBlock> blocks() { return twin->takeBlocks(); }
  tInstanceRegistry registry;
};

TEST_F(KernelInstance, AcquireSendsTheServiceNameAsWritten) {
  struct tCase {
    std::string target;
    std::size_t nameOffset;  // where the name starts in the target text
    std::uint32_t length;
  };
  const tCase cases[] = {
      {"kernel", 6, 0},       {"kernel/", 7, 0},       {"kernel/trace", 7, 5},
      {"kernelassert", 6, 6}, {"kernel//trace", 7, 6}, {"kernel/a service name longer than any the twin knows", 7, 45},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.target);
    const unsigned long handle = registry.acquireInstance(c.target.c_str());
    EXPECT_NE(handle, 0u);
    std::vector<tRecordedBlock> sent = blocks();
    ASSERT_EQ(sent.size(), 1u);
    // The result word lives in the sender's frame; the name is the target text itself.
    const std::uint64_t resultWord = u64At(sent[0], recordOffset(0) + 8);
    EXPECT_NE(resultWord, 0u);
    expectSingleRecordBlock(sent[0], 0, {1, resultWord, addressOf(c.target.c_str() + c.nameOffset), c.length});
    ASSERT_EQ(sent[0].commands.size(), 1u);
    EXPECT_EQ(sent[0].commands[0].text, c.target.substr(c.nameOffset));
    registry.releaseInstance(handle);
    blocks();
  }
}

TEST_F(KernelInstance, EveryCommandIsOneRecordSentAtOnce) {
  // An unusual answer, so that finding it in the later blocks proves it was taken from the twin's
  // reply.
  twin->answerAcquireWith(0xABCD0001u);
  const unsigned long handle = registry.acquireInstance("kernel/trace");
  ASSERT_NE(handle, 0u);
  blocks();

  // A named array, because its address is compared with the one in the record.
  const char text[] = "abcd";
  registry.configure(handle, text);
  char a0[] = "--category", a1[] = "default", a2[] = "--checks";
  char* argv[] = {a0, a1, a2};
  registry.configure(handle, 3, argv);
  registry.configure(handle);
  char buffer[64];
  unsigned int needed = 0;
  registry.inquire(handle, buffer, 64, &needed);
  registry.pushConfiguration(handle);
  registry.popConfiguration(handle);
  registry.releaseInstance(handle);

  std::vector<tRecordedBlock> sent = blocks();
  // Seven calls and seven blocks: nothing waits in the queue when a command comes through the
  // registry.
  ASSERT_EQ(sent.size(), 7u);
  const std::uint32_t kh = 0xABCD0001u;
  expectSingleRecordBlock(sent[0], kh, {4, addressOf(text), 4, 0});
  EXPECT_EQ(sent[0].commands[0].text, "abcd");
  // The joined text is the sender's own buffer, gone after the send: only its length and
  // contents can be checked.
  const std::uint64_t joined = u64At(sent[1], recordOffset(0) + 8);
  EXPECT_NE(joined, 0u);
  // The length is 10 + 7 + 8 characters for the three tokens plus 2 separating spaces, 27 in all,
  // without a terminating null.
  expectSingleRecordBlock(sent[1], kh, {4, joined, 27, 0});
  EXPECT_EQ(sent[1].commands[0].text, "--category default --checks");
  expectSingleRecordBlock(sent[2], kh, {3, 0, 0, 0});
  // The caller's own buffer and size variable are handed to the twin, which writes its answer
  // straight into them.
  expectSingleRecordBlock(sent[3], kh, {5, addressOf(buffer), 64, addressOf(&needed)});
  expectSingleRecordBlock(sent[4], kh, {6, 0, 0, 0});
  expectSingleRecordBlock(sent[5], kh, {7, 0, 0, 0});
  expectSingleRecordBlock(sent[6], kh, {2, 0, 0, 0});
  // The twin's answer reaches the caller.
  EXPECT_STREQ(buffer, "--answer");
  // "--answer" has 8 characters, and the terminating null makes 9.
  EXPECT_EQ(needed, 9u);

  // A released handle sends nothing any more.
  registry.configure(handle, text);
  registry.inquire(handle, buffer, 64, &needed);
  EXPECT_TRUE(blocks().empty());
}

TEST_F(KernelInstance, JoinedArgumentTexts) {
  const unsigned long handle = registry.acquireInstance("kernel/assert");
  ASSERT_NE(handle, 0u);
  blocks();
  char one[] = "x", empty[] = "", quoted[] = "status Warning";
  struct tCase {
    const char* name;
    int argc;
    std::vector<char*> argv;  // empty: a null vector
    const char* expected;     // null: nothing is sent
  };
  // One space goes between neighbouring tokens whatever they contain, so three tokens give two
  // spaces even if some are empty: "", "x", "" becomes " x ". Nothing is quoted, so the receiver
  // cannot tell a space inside a token from a separator.
  const tCase cases[] = {
      {"one token", 1, {one}, "x"},
      {"empty tokens keep their separators", 3, {empty, one, empty}, " x "},
      {"a token with a space is sent as it is", 2, {one, quoted}, "x status Warning"},
      {"null token counts as empty", 3, {one, nullptr, one}, "x  x"},
      {"no tokens", 0, {one}, nullptr},
      {"negative count", -1, {one}, nullptr},
      {"null vector", 2, {}, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, since the table is constant and configure wants a vector of writable pointers. An
    // empty one stands for the null vector.
    std::vector<char*> argv = c.argv;
    registry.configure(handle, c.argc, argv.empty() ? nullptr : argv.data());
    std::vector<tRecordedBlock> sent = blocks();
    if (c.expected == nullptr) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].commands.size(), 1u);
    EXPECT_EQ(sent[0].commands[0].opcode, 4u);
    EXPECT_EQ(sent[0].commands[0].argument2, std::strlen(c.expected));
    EXPECT_EQ(sent[0].commands[0].text, c.expected);
  }
  registry.releaseInstance(handle);
}

TEST_F(KernelInstance, SeventeenthQueuedRecordSendsTheFullBlock) {
  // Created directly, because commands given through the registry are sent at once and would not
  // fill a block.
  tKernelInstance* instance = tKernelInstance::create("trace", 5);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->kernelHandle(), 0x1234u);
  // The block lies at the very start of the object, so both have the same address.
  EXPECT_EQ(static_cast<const void*>(&instance->block()), static_cast<const void*>(instance));
  blocks();

  for (std::uint32_t i = 0; i < 16; ++i) {
    nTOVAL100::tCommandRecord record{};
    record.opcode = 6;
    // Numbers the records, so that the block can be checked for order as well as for count.
    record.argument1 = i;
    instance->queue(record);
  }
  // Sixteen records fill the block but do not send it. It goes out when a further record needs the
  // room.
  EXPECT_TRUE(blocks().empty());
  EXPECT_EQ(instance->queuedCount(), 16u);

  nTOVAL100::tCommandRecord last{};
  last.opcode = 7;
  // Sends the sixteen waiting records, then becomes the first record of the emptied block, so one
  // remains queued.
  instance->queue(last);
  std::vector<tRecordedBlock> sent = blocks();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(u32At(sent[0], kCountOffset), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(u32At(sent[0], recordOffset(i)), 6u);
    EXPECT_EQ(u64At(sent[0], recordOffset(i) + 8), i);
  }
  EXPECT_EQ(instance->queuedCount(), 1u);

  // A block that is only partly full needs this explicit send.
  instance->send();
  sent = blocks();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(u32At(sent[0], kCountOffset), 1u);
  EXPECT_EQ(u32At(sent[0], recordOffset(0)), 7u);
  EXPECT_EQ(instance->queuedCount(), 0u);

  tKernelInstance::destroy(instance);
  sent = blocks();
  // The queue was empty, so the release that destroy sends travels alone.
  ASSERT_EQ(sent.size(), 1u);
  expectSingleRecordBlock(sent[0], 0x1234u, {2, 0, 0, 0});
}

TEST_F(KernelInstance, TwinWithoutAnInstanceOrTunnelGivesNoHandle) {
  const long liveBefore = moxuTesting::liveBlockCount();
  // A kernel handle of 0 is the twin's way to refuse, so the library must drop its half-made
  // instance and report an error.
  twin->answerAcquireWith(0);
  long status = 0;
  EXPECT_EQ(registry.acquireInstance("kernel/trace", &status), 0u);
  EXPECT_LT(status, 0);
  std::vector<tRecordedBlock> sent = blocks();
  ASSERT_EQ(sent.size(), 1u);  // the acquire only: nothing to release
  EXPECT_EQ(sent[0].commands[0].opcode, 1u);

  // The twin would accept again, so the missing tunnel is the only reason left for the refusal.
  // Without a tunnel not even the acquire can be sent.
  twin->answerAcquireWith(0x1234u);
  twin->offerTunnel(false);
  EXPECT_EQ(registry.acquireInstance("kernel/trace"), 0u);
  EXPECT_TRUE(blocks().empty());
  EXPECT_EQ(registry.instanceCount(), 0u);
  EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore);
}

TEST_F(KernelInstance, InquireAnswerIsKeptInsideTheCallersBuffer) {
  const unsigned long handle = registry.acquireInstance("kernel/trace");
  ASSERT_NE(handle, 0u);
  // A twin that fills the whole buffer, leaves it unterminated and claims far more.
  twin->answerInquireWith(std::string(100, 'A'), 1000, false);
  // Larger than the 64 bytes announced below, so the bytes behind them show any write past the
  // end.
  char buffer[80];
  std::memset(buffer, 'z', sizeof buffer);
  unsigned int needed = 0;
  registry.inquire(handle, buffer, 64, &needed);
  EXPECT_EQ(needed, 1000u);
  // The twin put an A into the last of the 64 bytes too. Only 63 remain, so the library must set
  // the terminator itself after the answer arrives. The claimed size of 1000 is passed on
  // unchanged.
  EXPECT_EQ(std::string(buffer), std::string(63, 'A'));
  EXPECT_EQ(buffer[64], 'z');
  registry.releaseInstance(handle);
}

TEST_F(KernelInstance, AllocationFailuresLeaveNothingBehind) {
  struct tCase {
    const char* name;
    unsigned long failingAllocation;  // counted from the acquisition
    std::vector<std::uint32_t> opcodesSent;
    // The next handle: one was already taken when the map could not hold it.
    std::uint32_t nextHandle;
  };
  // The first failure comes before anything is sent or any handle is taken. In the second the twin
  // has already answered, so opcode 1 must be followed by opcode 2, and the handle that was taken
  // is lost.
  const tCase cases[] = {
      {"kernel instance object", 1, {}, tInstanceRegistry::kFirstHandle},
      // The twin's instance exists by then and is released again.
      {"registry map", 2, {1, 2}, tInstanceRegistry::kFirstHandle + 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tInstanceRegistry fresh;  // an empty map: the first entry allocates it
    // Counted after the registry is built, so its own storage is in both figures and only
    // leftovers of the failed acquisition would show.
    const long liveBefore = moxuTesting::liveBlockCount();
    moxuTesting::failNthAllocation(c.failingAllocation);
    long status = 0;
    EXPECT_EQ(fresh.acquireInstance("kernel/trace", &status), 0u);
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(status, kMoxStatusMemoryNotAvailable);
    EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore);
    std::vector<std::uint32_t> opcodes;
    for (const tRecordedBlock& block : blocks()) {
      for (const auto& command : block.commands) opcodes.push_back(command.opcode);
    }
    EXPECT_EQ(opcodes, c.opcodesSent);
    // The registry still works afterwards.
    const unsigned long handle = fresh.acquireInstance("kernel/trace");
    EXPECT_EQ(handle, c.nextHandle);
    fresh.releaseInstance(handle);
    // Empties the recording, so that the next case collects only its own opcodes.
    blocks();
  }
}

TEST(KernelInstanceWithoutTwin, InstanceIsMadeButSendsNothing) {
  tovaluTest::tScopedEnvironment path("MOXU_MODULE_PATH", CONFIG_RECORDING_TWIN_FOLDER "/no-such-folder");
  const long liveBefore = moxuTesting::liveBlockCount();
  {
    tInstanceRegistry registry;
    // A twin that cannot be loaded still gives a handle, unlike a loaded twin that refuses or
    // offers no tunnel. Callers can use it as usual, and their commands go nowhere.
    const unsigned long handle = registry.acquireInstance("kernel/trace");
    ASSERT_NE(handle, 0u);
    tKernelInstance* instance = tKernelInstance::create("trace", 5);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->hasTunnel());
    // The kernel handle holds the failed load's status.
    EXPECT_EQ(static_cast<std::int32_t>(instance->kernelHandle()), kMoxStatusLibNotFound);
    tKernelInstance::destroy(instance);

    char buffer[16] = "untouched";
    unsigned int needed = 77;
    registry.configure(handle, "--x");
    registry.inquire(handle, buffer, sizeof buffer, &needed);
    // With nobody to answer, inquire must leave the caller's buffer and size alone.
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(needed, 77u);
    registry.releaseInstance(handle);
    EXPECT_EQ(registry.instanceCount(), 0u);
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), liveBefore);
}

}  // namespace
