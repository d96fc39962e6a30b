// The configuration tunnel of the kernel twin: a command block of up to 16 records, sent in one
// synchronous call. The layout is shared by the library, the twin and anything that stands in for
// the twin, so it is fixed here byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nTOVAL100 {

// Name under which the twin's module offers the tunnel.
constexpr const char* kConfigTunnelInterfaceName = "nTOVAL100://nConfigTunnel";

// Opcodes of a command record.
enum tConfigOpcode : std::uint32_t {
  kOpAcquire = 1,  // arg1: -> uint32 result (kernel handle), arg2: -> name, arg3: name length
  kOpRelease = 2,
  kOpConfigureEnv = 3,   // configure from the twin's own environment variable
  kOpConfigureText = 4,  // arg1: -> text, arg2: text length
  kOpInquire = 5,        // arg1: -> buffer, arg2: buffer size, arg3: -> uint32 needed
  kOpPush = 6,
  kOpPop = 7,
};

// One command: opcode, four undefined bytes, three 64-bit arguments (pointers are addresses in the
// sending process; counts and sizes are 32-bit values in the low half).
struct tCommandRecord {
  std::uint32_t opcode;
  std::uint32_t padding;
  std::uint64_t argument1;
  std::uint64_t argument2;
  std::uint64_t argument3;
};

constexpr std::uint32_t kMaxCommandRecords = 16;

// The block sent through the tunnel: the twin's handle of the instance, the number of meaningful
// records, and room for 16 records.
struct tCommandBlock {
  std::uint32_t kernelHandle;
  std::uint32_t count;
  tCommandRecord records[kMaxCommandRecords];
};

constexpr unsigned int kCommandBlockSize = 520;
// The header in front of the records.
constexpr unsigned int kCommandBlockHeaderSize = 8;

static_assert(sizeof(tCommandRecord) == 32, "a command record is 32 bytes");
static_assert(offsetof(tCommandRecord, opcode) == 0, "opcode at 0");
static_assert(offsetof(tCommandRecord, padding) == 4, "padding at 4");
static_assert(offsetof(tCommandRecord, argument1) == 8, "argument 1 at 8");
static_assert(offsetof(tCommandRecord, argument2) == 16, "argument 2 at 16");
static_assert(offsetof(tCommandRecord, argument3) == 24, "argument 3 at 24");
static_assert(sizeof(tCommandBlock) == kCommandBlockSize, "a command block is 520 bytes");
static_assert(offsetof(tCommandBlock, kernelHandle) == 0, "kernel handle at 0");
static_assert(offsetof(tCommandBlock, count) == 4, "record count at 4");
static_assert(offsetof(tCommandBlock, records) == kCommandBlockHeaderSize, "records at 8");

// The tunnel interface the twin exports. send executes every record of the block in order before
// it returns; size is the block size (520), the two further arguments are 0.
class iConfigTunnel {
 public:
  virtual void send(void* block, unsigned int size, unsigned int reserved1, unsigned int reserved2) = 0;

 protected:
  virtual ~iConfigTunnel() = default;
};

}  // namespace nTOVAL100
