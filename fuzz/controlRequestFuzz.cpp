// The control endpoint's request parser: any bytes either decode to a request whose fields lie
// inside the payload and encode back to the same bytes, or are refused; the service answers every
// payload with one well-formed answer frame.
#include <vector>

#include "control/tControlFrame.h"
#include "control/tControlService.h"
#include "fuzzSupport.h"

using nTOVAL100::tControlFrame;
using nTOVAL100::tControlService;

namespace {

// The registry's handle table and the targets' first inquire allocate what they keep: served
// once before any leak is counted.
void primeOnce() {
  static bool primed = false;
  if (primed) return;
  primed = true;
  std::vector<std::uint8_t> answer(tControlService::kAnswerRoom);
  for (const char* target : {"user/trace", "user/assert", "kernel/trace", "kernel/assert"}) {
    std::vector<std::uint8_t> frame(tControlFrame::requestFrameSize(std::strlen(target), 0));
    tControlFrame::encodeRequest(tControlFrame::kInquire, target, std::strlen(target), "", 0, frame.data(),
                                 frame.size());
    tControlService::serve(frame.data() + tControlFrame::kLengthSize, frame.size() - tControlFrame::kLengthSize,
                           answer.data());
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
    const std::size_t written = tControlFrame::encodeRequest(request.operation, request.target, request.targetLength,
                                                             request.text, request.textLength, again.data(),
                                                             again.size());
    TOVALU_FUZZ_CHECK(written == again.size());
    TOVALU_FUZZ_CHECK(std::memcmp(again.data() + tControlFrame::kLengthSize, data, size) == 0);
  } else {
    TOVALU_FUZZ_CHECK(result == tControlFrame::kMalformed || result == tControlFrame::kUnsupportedVersion ||
                      result == tControlFrame::kTooLarge);
  }

  // Requests that change the configuration are left to the option fuzzers; the rest are served.
  if (result == tControlFrame::kOk && request.operation >= tControlFrame::kConfigure &&
      request.operation <= tControlFrame::kPop && request.operation != tControlFrame::kInquire)
    return 0;
  tovaluFuzz::tLeakCheck leakCheck;
  std::vector<std::uint8_t> answer(tControlService::kAnswerRoom);
  const std::size_t answered = tControlService::serve(data, size, answer.data());
  TOVALU_FUZZ_CHECK(answered >= tControlFrame::kLengthSize + tControlFrame::kAnswerHeader);
  TOVALU_FUZZ_CHECK(tControlFrame::readLength(answer.data()) == answered - tControlFrame::kLengthSize);
  tControlFrame::tAnswer decoded;
  TOVALU_FUZZ_CHECK(tControlFrame::decodeAnswer(answer.data() + tControlFrame::kLengthSize,
                                                answered - tControlFrame::kLengthSize, decoded));
  TOVALU_FUZZ_CHECK(result == tControlFrame::kOk || decoded.result == result);
  return 0;
}
