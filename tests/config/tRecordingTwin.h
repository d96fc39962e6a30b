// A stand-in kernel twin that records the command blocks it is sent and answers as a test says.
// Loaded as libtovalk.so from its own folder; the test reaches it through kRecordingTwinInterfaceName.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovaluTest {

constexpr const char* kRecordingTwinInterfaceName = "tovaluTest://recordingTwin";

// One record as sent, with the text it points to (acquire: the name; configure: the text),
// copied for exactly the length the record gives.
struct tRecordedCommand {
  std::uint32_t opcode;
  std::uint64_t argument1;
  std::uint64_t argument2;
  std::uint64_t argument3;
  std::string text;
};

struct tRecordedBlock {
  const void* address;
  unsigned int size;
  unsigned int reserved1;
  unsigned int reserved2;
  std::vector<unsigned char> bytes;        // the block as sent, up to 520 bytes
  std::vector<tRecordedCommand> commands;  // the first min(count, 16) records
};

class iRecordingTwin {
 public:
  // Blocks sent since the last call.
  virtual std::vector<tRecordedBlock> takeBlocks() = 0;
  // Forgets the blocks and restores the default answers.
  virtual void reset() = 0;
  // Kernel handle written for an acquire (default 0x00001234).
  virtual void answerAcquireWith(std::uint32_t handle) = 0;
  // Inquire answer: text copied into the buffer (at most size bytes; terminated when it fits and
  // terminate is set) and needed written as given.
  virtual void answerInquireWith(const std::string& text, std::uint32_t needed, bool terminate) = 0;
  // Whether getInterface offers the tunnel (default yes).
  virtual void offerTunnel(bool offer) = 0;

 protected:
  virtual ~iRecordingTwin() = default;
};

}  // namespace tovaluTest
