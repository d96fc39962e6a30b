/*
 * Plays the receiving end of the configuration tunnel inside a test process. One static object
 * serves two interfaces: the code under test sends command blocks through iConfigTunnel, while the
 * test sets the answers and collects the recordings through iRecordingTwin. Each block is decoded
 * and copied while send runs, and acquire and inquire records are answered by writing straight
 * into the memory they point to. Recordings and answers outlast a single test as long as the
 * module stays loaded, hence reset. One mutex guards this state.
 */
#include "tRecordingTwin.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "config/iConfigTunnel.h"
#include "platform/iLib.h"

namespace {

using nTOVAL100::tCommandBlock;
using nTOVAL100::tCommandRecord;
using tovaluTest::tRecordedBlock;
using tovaluTest::tRecordedCommand;

template <typename T>
T* pointer(std::uint64_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

class tRecordingTwin final : public nTOVAL100::iConfigTunnel, public tovaluTest::iRecordingTwin {
 public:
  tRecordingTwin() { reset(); }
  ~tRecordingTwin() override = default;

  void send(void* block, unsigned int size, unsigned int reserved1, unsigned int reserved2) override {
    std::lock_guard<std::mutex> guard(_guard);
    tRecordedBlock recorded{block, size, reserved1, reserved2, {}, {}};
    // A null block is still recorded, with its size and reserved values but no bytes or commands,
    // so a test can see that the call was made.
    if (block == nullptr) {
      _blocks.push_back(recorded);
      return;
    }
    const auto* bytes = static_cast<const unsigned char*>(block);
    recorded.bytes.assign(bytes, bytes + std::min<unsigned int>(size, nTOVAL100::kCommandBlockSize));
    const auto* commands = static_cast<const tCommandBlock*>(block);
    const std::uint32_t count = std::min(commands->count, nTOVAL100::kMaxCommandRecords);
    for (std::uint32_t i = 0; i < count; ++i) {
      const tCommandRecord& r = commands->records[i];
      tRecordedCommand command{r.opcode, r.argument1, r.argument2, r.argument3, {}};
      if (r.opcode == nTOVAL100::kOpAcquire) {
        // The text is copied during the call because the pointer is the sender's and may not
        // outlive it. The length comes from the record, so no terminator is needed.
        if (r.argument2 != 0)
          command.text.assign(pointer<const char>(r.argument2), static_cast<std::uint32_t>(r.argument3));
        auto* result = pointer<std::uint32_t>(r.argument1);
        if (result != nullptr) *result = _acquireAnswer;
      } else if (r.opcode == nTOVAL100::kOpConfigureText) {
        if (r.argument1 != 0)
          command.text.assign(pointer<const char>(r.argument1), static_cast<std::uint32_t>(r.argument2));
      } else if (r.opcode == nTOVAL100::kOpInquire) {
        answerInquire(pointer<char>(r.argument1), static_cast<std::uint32_t>(r.argument2),
                      pointer<std::uint32_t>(r.argument3));
      }
      recorded.commands.push_back(command);
    }
    _blocks.push_back(recorded);
  }

  std::vector<tRecordedBlock> takeBlocks() override {
    std::lock_guard<std::mutex> guard(_guard);
    std::vector<tRecordedBlock> taken;
    // Swapping under the lock empties the list in the same step, so no block is handed out twice
    // or lost between.
    taken.swap(_blocks);
    return taken;
  }

  void reset() override {
    std::lock_guard<std::mutex> guard(_guard);
    _blocks.clear();
    _acquireAnswer = 0x1234;
    _inquireText = "--answer";
    // The eight characters of "--answer" plus the terminator.
    _inquireNeeded = 9;
    _terminate = true;
    _offerTunnel = true;
  }

  void answerAcquireWith(std::uint32_t handle) override {
    std::lock_guard<std::mutex> guard(_guard);
    _acquireAnswer = handle;
  }

  void answerInquireWith(const std::string& text, std::uint32_t needed, bool terminate) override {
    std::lock_guard<std::mutex> guard(_guard);
    _inquireText = text;
    _inquireNeeded = needed;
    _terminate = terminate;
  }

  void offerTunnel(bool offer) override {
    std::lock_guard<std::mutex> guard(_guard);
    _offerTunnel = offer;
  }

  bool tunnelOffered() {
    std::lock_guard<std::mutex> guard(_guard);
    return _offerTunnel;
  }

 private:
  // Called from send with _guard already held; std::mutex is not recursive, so locking here again
  // would be an error. With the default answer and a size of 4, the buffer gets "--an" without a
  // terminator and needed is still 9; from size 9 on, the terminator lands at index 8.
  void answerInquire(char* buffer, std::uint32_t size, std::uint32_t* needed) const {
    if (buffer != nullptr && size > 0) {
      const std::size_t copied = std::min<std::size_t>(_inquireText.size(), size);
      std::memcpy(buffer, _inquireText.data(), copied);
      if (_terminate && copied < size) buffer[copied] = '\0';
    }
    if (needed != nullptr) *needed = _inquireNeeded;
  }

  std::mutex _guard;
  std::vector<tRecordedBlock> _blocks;
  std::uint32_t _acquireAnswer;
  std::string _inquireText;
  std::uint32_t _inquireNeeded;
  bool _terminate;
  bool _offerTunnel;
};

tRecordingTwin& twin() {
  static tRecordingTwin instance;
  return instance;
}

}  // namespace

extern "C" MOX_MODULE_EXPORT void* moxModuleGetInterface(const char* name, unsigned int) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, tovaluTest::kRecordingTwinInterfaceName) == 0) {
    // The cast to the interface comes before the conversion to void*: the two bases sit at
    // different addresses in the object, and the caller casts the void* straight back to the
    // interface type.
    return static_cast<tovaluTest::iRecordingTwin*>(&twin());
  }
  // Only the tunnel can be withheld; the recording interface stays reachable, so a test can offer
  // the tunnel again.
  if (std::strcmp(name, nTOVAL100::kConfigTunnelInterfaceName) == 0 && twin().tunnelOffered()) {
    return static_cast<nTOVAL100::iConfigTunnel*>(&twin());
  }
  return nullptr;
}
