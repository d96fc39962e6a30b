// The control protocol's frames: what one end writes the other reads back, and no payload whose
// fields do not add up is taken for a request.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control/tControlFrame.h"
#include "control/tControlService.h"

using nTOVAL100::tControlFrame;
using nTOVAL100::tControlService;

namespace {

using tBytes = std::vector<std::uint8_t>;

// Being constexpr lets `{kV, 0, 0, 0}` in the cases below initialise single bytes without a
// narrowing error; that compiles only while the version fits in 8 bits.
constexpr std::uint32_t kV = tControlFrame::kVersion;

// Lowest byte first, by shifting, so the result is the same on a host of either byte order:
// 0x01020304 becomes 04 03 02 01.
void putWord(tBytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length comes from size() and no terminator is added, so a NUL inside the text stays in the
// payload and is counted. "abc" takes 4 + 3 = 7 bytes.
void putText(tBytes& bytes, const std::string& text) {
  putWord(bytes, static_cast<std::uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Builds the payload without the frame's length word and without tControlFrame's encoder, so an
// error shared by encoder and decoder still shows. Nothing is checked here, which is what lets the
// tests make requests the encoder refuses. The size is 16 bytes plus both texts.
tBytes payload(std::uint32_t version, std::uint32_t operation, const std::string& target, const std::string& text) {
  tBytes bytes;
  putWord(bytes, version);
  putWord(bytes, operation);
  putText(bytes, target);
  putText(bytes, text);
  return bytes;
}

TEST(ControlFrame, RequestReadsBackAsWritten) {
  const std::string text = "--filter \"verbosity>=0\"";
  // Exactly the room needed: 4 for the length word, 16 for the header fields, 10 for the target
  // and 23 for the text, 53 in all.
  tBytes frame(tControlFrame::requestFrameSize(10, text.size()));
  const std::size_t size = tControlFrame::encodeRequest(tControlFrame::kConfigure, "user/trace", 10, text.data(),
                                                        text.size(), frame.data(), frame.size());
  ASSERT_EQ(size, frame.size());
  // The length word counts the payload only, little-endian.
  EXPECT_EQ(tControlFrame::readLength(frame.data()), size - 4);
  // The payload has 49 bytes, which fits in the lowest byte, so the first byte alone proves the
  // byte order without relying on readLength.
  EXPECT_EQ(frame[0], static_cast<std::uint8_t>(size - 4));
  // The same bytes as a frame written field by field.
  EXPECT_EQ(tBytes(frame.begin() + 4, frame.end()), payload(kV, 1, "user/trace", text));

  tControlFrame::tRequest request;
  ASSERT_EQ(tControlFrame::decodeRequest(frame.data() + 4, size - 4, request), tControlFrame::kOk);
  EXPECT_EQ(request.operation, tControlFrame::kConfigure);
  EXPECT_EQ(std::string(request.target, request.targetLength), "user/trace");
  EXPECT_EQ(std::string(request.text, request.textLength), text);
}

TEST(ControlFrame, EncodingRefusesWhatTheOtherEndWouldRefuse) {
  // More room than the largest frame takes, so the first refusals below come from the limits on
  // target and payload and not from a short buffer. A refusal is a returned size of 0.
  tBytes room(tControlFrame::kMaxPayload + 64);
  const std::string longTarget(tControlFrame::kMaxTarget + 1, 't');
  EXPECT_EQ(tControlFrame::encodeRequest(1, longTarget.data(), longTarget.size(), "", 0, room.data(), room.size()), 0u);
  // The payload bound counts the header fields too.
  const std::string bigText(tControlFrame::kMaxPayload - 16, 'x');
  // 16 + 1 + (kMaxPayload - 16) is one byte over the bound; without the target's single byte, the
  // next call fills the payload exactly.
  EXPECT_EQ(tControlFrame::encodeRequest(1, "a", 1, bigText.data(), bigText.size(), room.data(), room.size()), 0u);
  EXPECT_EQ(tControlFrame::encodeRequest(1, "", 0, bigText.data(), bigText.size(), room.data(), room.size()),
            tControlFrame::kMaxPayload + 4);
  // The frame takes 4 + 16 + 1 + 1 = 22 bytes.
  EXPECT_EQ(tControlFrame::encodeRequest(1, "a", 1, "b", 1, room.data(), 21), 0u);  // one byte short
  EXPECT_EQ(tControlFrame::encodeRequest(1, "a", 1, "b", 1, room.data(), 22), 22u);
}

TEST(ControlFrame, MalformedRequestsAreRefused) {
  // 27 bytes: three words, the 11 characters of the target, then the text length at offset 23. The
  // cuts below rely on this layout: dropping 2 bytes halves the text length, and keeping 15 leaves
  // 3 characters of the target.
  const tBytes good = payload(kV, 2, "user/assert", "");
  struct tCase {
    const char* what;
    tBytes bytes;
    tControlFrame::tResult expected;
  };
  tBytes trailing = good;
  trailing.push_back(0);
  tBytes targetTooLong;
  putWord(targetTooLong, kV);
  putWord(targetTooLong, 2);
  // The lengths in this payload agree with its bytes, so only the limit on the target can refuse
  // it.
  putText(targetTooLong, std::string(tControlFrame::kMaxTarget + 1, 'a'));
  putText(targetTooLong, "");
  tBytes textPastEnd;
  putWord(textPastEnd, kV);
  putWord(textPastEnd, 1);
  putText(textPastEnd, "user/trace");
  // The largest length a word can hold. The text would start at offset 26, and 26 + 0xFFFFFFFF
  // wraps to 25 in 32 bits, which a careless bounds check would accept in this payload of 27
  // bytes.
  putWord(textPastEnd, 0xFFFFFFFFu);
  textPastEnd.push_back('x');
  const tCase cases[] = {
      {"empty", {}, tControlFrame::kMalformed},
      {"version only", {kV, 0, 0, 0}, tControlFrame::kMalformed},
      {"three bytes", {1, 0, 0}, tControlFrame::kMalformed},
      {"other version", payload(3, 2, "user/assert", ""), tControlFrame::kUnsupportedVersion},
      {"the earlier version", payload(1, 2, "user/assert", ""), tControlFrame::kUnsupportedVersion},
      {"version zero", payload(0, 2, "user/assert", ""), tControlFrame::kUnsupportedVersion},
      {"cut in the text length", tBytes(good.begin(), good.end() - 2), tControlFrame::kMalformed},
      {"cut in the target", tBytes(good.begin(), good.begin() + 15), tControlFrame::kMalformed},
      {"bytes after the text", trailing, tControlFrame::kMalformed},
      {"target too long", targetTooLong, tControlFrame::kMalformed},
      {"text longer than the payload", textPastEnd, tControlFrame::kMalformed},
      {"NUL in the target", payload(kV, 2, std::string("user\0trace", 10), ""), tControlFrame::kMalformed},
      {"NUL in the text", payload(kV, 1, "user/trace", std::string("--off\0--on", 10)), tControlFrame::kMalformed},
  };
  for (const tCase& c : cases) {
    tControlFrame::tRequest request;
    EXPECT_EQ(tControlFrame::decodeRequest(c.bytes.data(), c.bytes.size(), request), c.expected) << c.what;
  }
  tControlFrame::tRequest request;
  // The size given is far beyond the 27 bytes that exist, so this call depends on the size being
  // judged before the payload is read.
  EXPECT_EQ(tControlFrame::decodeRequest(good.data(), tControlFrame::kMaxPayload + 1, request),
            tControlFrame::kTooLarge);
  // The unchanged payload is accepted, so the refusals of its altered copies come from the
  // alterations.
  EXPECT_EQ(tControlFrame::decodeRequest(good.data(), good.size(), request), tControlFrame::kOk);
}

TEST(ControlFrame, AnswersReadBackAndLongTextsAreCut) {
  tBytes out(tControlService::kAnswerRoom);
  std::size_t size = tControlFrame::encodeAnswer(tControlFrame::kUnknownTarget, "why", 3, out.data(), out.size());
  ASSERT_EQ(size, 4u + 16u + 3u);
  tControlFrame::tAnswer answer;
  ASSERT_TRUE(tControlFrame::decodeAnswer(out.data() + 4, size - 4, answer));
  EXPECT_EQ(answer.result, tControlFrame::kUnknownTarget);
  EXPECT_EQ(std::string(answer.text, answer.textLength), "why");

  const std::string huge(tControlFrame::kMaxPayload, 'h');
  // Unlike a request, which is refused when too large, an answer is shortened to fit and still
  // sent.
  size = tControlFrame::encodeAnswer(0, huge.data(), huge.size(), out.data(), out.size());
  EXPECT_EQ(size, 4u + tControlFrame::kMaxPayload);
  ASSERT_TRUE(tControlFrame::decodeAnswer(out.data() + 4, size - 4, answer));
  EXPECT_EQ(answer.textLength, tControlFrame::kMaxAnswerText);

  // An answer whose text length points past its end, or of another version, is not an answer.
  size = tControlFrame::encodeAnswer(0, "abc", 3, out.data(), out.size());
  // One byte less than the payload's 19, while its text length still says 3.
  EXPECT_FALSE(tControlFrame::decodeAnswer(out.data() + 4, size - 5, answer));
  // The lowest byte of the version word, which follows the 4-byte length. It spoils the buffer, so
  // this check comes last.
  out[4] = 1;
  EXPECT_FALSE(tControlFrame::decodeAnswer(out.data() + 4, size - 4, answer));
}

TEST(ControlService, AnswersEveryRequestWithoutConfiguringForABadOne) {
  tBytes out(tControlService::kAnswerRoom);
  struct tCase {
    const char* what;
    tBytes request;
    std::int32_t expected;
  };
  // The garbage is 7 bytes long, too short for a request, but its first four already read as a
  // version, and that is judged first.
  const tCase cases[] = {
      {"unknown operation", payload(kV, 9, "user/trace", ""), tControlFrame::kUnknownOperation},
      {"operation zero", payload(kV, 0, "user/trace", ""), tControlFrame::kUnknownOperation},
      {"unknown target", payload(kV, 2, "user/status", ""), tControlFrame::kUnknownTarget},
      // Only the four full names: the API's prefix matching does not reach through the endpoint.
      {"target prefix", payload(kV, 2, "trace", ""), tControlFrame::kUnknownTarget},
      {"target with a tail", payload(kV, 2, "user/traceX", ""), tControlFrame::kUnknownTarget},
      {"kernel service of another name", payload(kV, 2, "kernel/other", ""), tControlFrame::kUnknownTarget},
      {"garbage", tBytes{0xde, 0xad, 0xbe, 0xef, 1, 2, 3}, tControlFrame::kUnsupportedVersion},
      {"inquire of user/assert", payload(kV, 2, "user/assert", ""), tControlFrame::kOk},
  };
  for (const tCase& c : cases) {
    const std::size_t size = tControlService::serve(c.request.data(), c.request.size(), out.data());
    // ASSERT, because a size below 4 would wrap around in the subtractions that follow.
    ASSERT_GE(size, 16u) << c.what;
    ASSERT_EQ(tControlFrame::readLength(out.data()), size - 4) << c.what;
    tControlFrame::tAnswer answer;
    ASSERT_TRUE(tControlFrame::decodeAnswer(out.data() + 4, size - 4, answer)) << c.what;
    EXPECT_EQ(answer.result, c.expected) << c.what;
  }
}

TEST(ControlService, ConfiguresInquiresPushesAndPopsThroughTheConfigurationApi) {
  tBytes out(tControlService::kAnswerRoom);
  // Returns a copy of the text, since the next call overwrites `out`. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  auto serve = [&out](std::uint32_t operation, const std::string& target, const std::string& text) {
    const tBytes request = payload(kV, operation, target, text);
    const std::size_t size = tControlService::serve(request.data(), request.size(), out.data());
    tControlFrame::tAnswer answer{};
    EXPECT_TRUE(tControlFrame::decodeAnswer(out.data() + 4, size - 4, answer));
    EXPECT_GE(answer.result, 0);
    return std::string(answer.text, answer.textLength);
  };
  const std::string before = serve(tControlFrame::kInquire, "user/assert", "");
  ASSERT_NE(before.find("--category default"), std::string::npos) << before;
  // The configuration is shared by the whole process: without this push and the pop below, the
  // change would reach later tests.
  serve(tControlFrame::kPush, "user/assert", "");
  serve(tControlFrame::kConfigure, "user/assert", "--category warning --checks off");
  const std::string changed = serve(tControlFrame::kInquire, "user/assert", "");
  EXPECT_NE(changed, before);
  EXPECT_NE(changed.find("--category warning --terminate off --break off --preconditions on --postconditions on"
                         " --classinvariants on --loopinvariants on --checks off"),
            std::string::npos)
      << changed;
  serve(tControlFrame::kPop, "user/assert", "");
  EXPECT_EQ(serve(tControlFrame::kInquire, "user/assert", ""), before);
  EXPECT_FALSE(serve(tControlFrame::kIdentify, "", "").empty());
}

}  // namespace
