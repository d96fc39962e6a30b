// The control endpoint's request parser: any bytes either decode to a request whose fields lie
// inside the payload and encode back to the same bytes, or are refused; the service answers every
// payload with one well-formed answer frame, configure, push and pop included.
#include <optional>
#include <string>
#include <vector>

#include "config/configurationApi.h"
#include "support/internal/tOptionTokens.h"
#include "control/tControlFrame.h"
#include "control/tControlService.h"
#include "fuzzSupport.h"

using nTOVAL100::tControlFrame;
using nTOVAL100::tControlService;

namespace {

const char* const kTargets[] = {"user/trace", "user/assert", "kernel/trace", "kernel/assert"};

// A configure text that would open a real file or device is left to the option fuzzers.
bool namesDevice(const char* text, std::uint32_t length) {
  const std::string copy(text, length);
  nTOVAL100::tOptionTokens tokens(copy.c_str());
  for (int i = 0; tokens.vector() != nullptr && i < tokens.count(); ++i) {
    if (std::strcmp(tokens.vector()[i], "file") == 0 || std::strcmp(tokens.vector()[i], "serial") == 0) return true;
  }
  return tokens.count() > 0 && tokens.vector() == nullptr;
}

// The registry's handle table and the targets' first inquire allocate what they keep: served
// once before any leak is counted.
void primeOnce() {
  static bool primed = false;
  if (primed) return;
  primed = true;
  std::vector<std::uint8_t> answer(tControlService::kAnswerRoom);
  for (const char* target : kTargets) {
    std::vector<std::uint8_t> frame(tControlFrame::requestFrameSize(std::strlen(target), 0));
    tControlFrame::encodeRequest(tControlFrame::kInquire, target, std::strlen(target), "", 0, frame.data(),
                                 frame.size());
    tControlService::serve(frame.data() + tControlFrame::kLengthSize, frame.size() - tControlFrame::kLengthSize,
                           answer.data());
    // The stacks of saved configurations keep the storage of their first push.
    const unsigned long handle = nTOVAL100::acquireInstance(target);
    nTOVAL100::pushConfiguration(handle);
    nTOVAL100::pushConfiguration(handle);
    nTOVAL100::popConfiguration(handle);
    nTOVAL100::popConfiguration(handle);
    nTOVAL100::releaseInstance(handle);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  primeOnce();
  tControlFrame::tRequest request;
  const tControlFrame::tResult result = tControlFrame::decodeRequest(data, size, request);
  if (result == tControlFrame::kOk) {
    const auto* begin = reinterpret_cast<const char*>(data);
    TOVALU_FUZZ_CHECK(request.target >= begin && request.target + request.targetLength <= begin + size);
    TOVALU_FUZZ_CHECK(request.text >= begin && request.text + request.textLength <= begin + size);
    std::vector<std::uint8_t> again(size + tControlFrame::kLengthSize);
    const std::size_t written =
        tControlFrame::encodeRequest(request.operation, request.target, request.targetLength, request.text,
                                     request.textLength, again.data(), again.size());
    TOVALU_FUZZ_CHECK(written == again.size());
    TOVALU_FUZZ_CHECK(std::memcmp(again.data() + tControlFrame::kLengthSize, data, size) == 0);
  } else {
    TOVALU_FUZZ_CHECK(result == tControlFrame::kMalformed || result == tControlFrame::kUnsupportedVersion ||
                      result == tControlFrame::kTooLarge);
  }

  // A request that changes the configuration runs between a push and a pop of the target's own
  // (a pushing request is popped after, a popping one pops that push), so that every run starts
  // from the same configuration.
  const bool changes = result == tControlFrame::kOk && request.operation != tControlFrame::kInquire &&
                       request.operation >= tControlFrame::kConfigure && request.operation <= tControlFrame::kPop;
  if (changes && request.operation == tControlFrame::kConfigure && namesDevice(request.text, request.textLength))
    return 0;
  // A configure may add assertion categories, which a pop keeps (they are never removed): only
  // the requests that change nothing are held to keeping no memory.
  std::optional<tovaluFuzz::tLeakCheck> leakCheck;
  if (!changes) leakCheck.emplace();
  unsigned long handle = 0;
  if (changes) {
    const std::string target(request.target, request.targetLength);
    for (const char* served : kTargets) {
      if (target == served) handle = nTOVAL100::acquireInstance(served);
    }
  }
  if (handle != 0 && request.operation != tControlFrame::kPush) nTOVAL100::pushConfiguration(handle);
  std::vector<std::uint8_t> answer(tControlService::kAnswerRoom);
  const std::size_t answered = tControlService::serve(data, size, answer.data());
  if (handle != 0 && request.operation != tControlFrame::kPop) nTOVAL100::popConfiguration(handle);
  TOVALU_FUZZ_CHECK(answered >= tControlFrame::kLengthSize + tControlFrame::kAnswerHeader);
  TOVALU_FUZZ_CHECK(tControlFrame::readLength(answer.data()) == answered - tControlFrame::kLengthSize);
  if (result == tControlFrame::kUnsupportedVersion && request.version == tControlFrame::kFirstVersion) {
    // Answered in the earlier layout: version, result, text, nothing after.
    const std::uint8_t* payload = answer.data() + tControlFrame::kLengthSize;
    TOVALU_FUZZ_CHECK(tControlFrame::readLength(payload) == tControlFrame::kFirstVersion);
    TOVALU_FUZZ_CHECK(static_cast<std::int32_t>(tControlFrame::readLength(payload + 4)) == result);
    TOVALU_FUZZ_CHECK(tControlFrame::kAnswerHeader + tControlFrame::readLength(payload + 8) ==
                      answered - tControlFrame::kLengthSize);
    return 0;
  }
  tControlFrame::tAnswer decoded;
  TOVALU_FUZZ_CHECK(tControlFrame::decodeAnswer(answer.data() + tControlFrame::kLengthSize,
                                                answered - tControlFrame::kLengthSize, decoded));
  TOVALU_FUZZ_CHECK(result == tControlFrame::kOk || decoded.result == result);
  if (handle != 0) nTOVAL100::releaseInstance(handle);
  return 0;
}
