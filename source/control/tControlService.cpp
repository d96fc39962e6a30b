#include "tControlService.h"

#include <cstring>

#include "../config/configurationApi.h"
#include "../config/tConfigurationGuard.h"
#include "tControlAddress.h"
#include "tControlFrame.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kTargets[] = {"user/trace", "user/assert", "kernel/trace", "kernel/assert"};

// Where the answer's text starts inside its frame.
constexpr std::size_t kTextOffset = tControlFrame::kLengthSize + tControlFrame::kAnswerHeader;

std::size_t answerWith(std::int32_t result, const char* text, std::size_t length, std::uint8_t* out) {
  return tControlFrame::encodeAnswer(result, text, length, out, tControlService::kAnswerRoom);
}

// The inquire text is written straight into the answer's text field.
std::size_t inquireInto(unsigned long handle, std::uint8_t* out) {
  char* const text = reinterpret_cast<char*>(out + kTextOffset);
  const unsigned int room = tControlFrame::kMaxAnswerText + 1;  // the terminator's byte is the spare one
  unsigned int needed = 0;
  inquire(handle, text, room, &needed);
  if (needed == 0) return answerWith(tControlFrame::kOk, text, 0, out);
  const std::size_t length = std::strlen(text);
  const std::int32_t result = needed - 1 > length ? tControlFrame::kTextCut : tControlFrame::kOk;
  // encodeAnswer copies the text onto itself: memcpy to the same place is not allowed, so the
  // frame's header is written around the text instead.
  tControlFrame::writeLength(out, static_cast<std::uint32_t>(tControlFrame::kAnswerHeader + length));
  tControlFrame::writeLength(out + 4, tControlFrame::kVersion);
  tControlFrame::writeLength(out + 8, static_cast<std::uint32_t>(result));
  tControlFrame::writeLength(out + 12, static_cast<std::uint32_t>(length));
  return kTextOffset + length;
}

}  // namespace

constexpr std::size_t tControlService::kAnswerRoom;

bool tControlService::isServedTarget(const char* target, std::size_t length) {
  for (const char* served : kTargets) {
    if (std::strlen(served) == length && std::memcmp(served, target, length) == 0) return true;
  }
  return false;
}

std::size_t tControlService::fail(std::int32_t result, std::uint8_t* out) { return answerWith(result, "", 0, out); }

std::size_t tControlService::serve(const std::uint8_t* payload, std::size_t length, std::uint8_t* out) {
  tControlFrame::tRequest request;
  const tControlFrame::tResult decoded = tControlFrame::decodeRequest(payload, length, request);
  if (decoded != tControlFrame::kOk) return fail(decoded, out);

  if (request.operation == tControlFrame::kIdentify) {
    char name[tControlAddress::kMaxPath];
    tControlAddress::programName(name, sizeof name);
    return answerWith(tControlFrame::kOk, name, std::strlen(name), out);
  }
  if (request.operation < tControlFrame::kConfigure || request.operation > tControlFrame::kPop)
    return fail(tControlFrame::kUnknownOperation, out);
  if (!isServedTarget(request.target, request.targetLength)) return fail(tControlFrame::kUnknownTarget, out);

  // The decoded fields are not terminated: the target is short, the text is copied next to the
  // answer, whose room is unused until the answer is written.
  char target[tControlFrame::kMaxTarget + 1];
  std::memcpy(target, request.target, request.targetLength);
  target[request.targetLength] = '\0';

  // Acquire, act and release as one configuration step, so that no local change runs between.
  const tConfigurationGuard guard;
  const unsigned long handle = acquireInstance(target);
  if (handle == 0) return fail(tControlFrame::kNoInstance, out);
  std::size_t size = 0;
  switch (request.operation) {
    case tControlFrame::kConfigure: {
      char* const text = reinterpret_cast<char*>(out);
      std::memcpy(text, request.text, request.textLength);
      text[request.textLength] = '\0';
      configure(handle, text);
      size = fail(tControlFrame::kOk, out);
      break;
    }
    case tControlFrame::kInquire:
      size = inquireInto(handle, out);
      break;
    case tControlFrame::kPush:
      pushConfiguration(handle);
      size = fail(tControlFrame::kOk, out);
      break;
    default:
      popConfiguration(handle);
      size = fail(tControlFrame::kOk, out);
      break;
  }
  releaseInstance(handle);
  return size;
}

}  // namespace nTOVAL100
