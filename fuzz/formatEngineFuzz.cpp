// The format engine with a fuzzed format over a fixed argument list. The harness rewrites every
// conversion so that it takes exactly the type of the argument it meets (a star takes a slot only
// when the next argument is an integer, a conversion past the last argument becomes "%"), so the
// engine never reads an argument as another type than the one passed. Checks: the result
// and terminator rules, and that a small area holds the start of what a large one holds.
#include <cstring>
#include <vector>

#include "fuzzSupport.h"
#include "trace/tFormatEngine.h"

using nTOVAL100::tFormatEngine;

namespace {

// What the engine reads for a conversion: the slot-sized integer of the platform, a narrow or a
// wide text, a pointer, a double or a long double.
enum class tKind { slot, narrow, wide, pointer, real, longReal };

typedef unsigned long tSlot;

const tKind kKinds[] = {tKind::slot,  tKind::narrow, tKind::slot, tKind::wide,   tKind::real,
                        tKind::slot,  tKind::pointer, tKind::narrow, tKind::longReal, tKind::slot,
                        tKind::slot,  tKind::narrow, tKind::slot, tKind::real,   tKind::wide,
                        tKind::slot};
constexpr std::size_t kArgumentCount = sizeof kKinds / sizeof kKinds[0];

const char* kText = "abcdef";
const char* kNullText = nullptr;
// Wide characters whose low 8 bits are not 0, so the written text holds no NUL.
const wchar_t* kWide = L"w\x141z\x7f";

int formatAll(char* out, unsigned int size, const char* format) {
  static int object = 0;
  return tFormatEngine::formatArguments(
      out, size, format, static_cast<tSlot>(42), kText, static_cast<tSlot>(0xFFFFFFFFul), kWide, -1.5e300,
      static_cast<tSlot>(0x80000000ul), static_cast<void*>(&object), kNullText, 3.25L, static_cast<tSlot>(0),
      static_cast<tSlot>(0xFFFFFFFF7FFF8000ul), "", static_cast<tSlot>(0x7FFFFFFFul), 0.1,
      static_cast<const wchar_t*>(nullptr), static_cast<tSlot>(12345678901ul));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A star in the format: kept when the next argument is an integer slot, else a fixed number.
std::string star(std::size_t& next) {
  if (next < kArgumentCount && kKinds[next] == tKind::slot) {
    ++next;
    return "*";
  }
  return "7";
}

// The format the engine is given: the input with every conversion matched to its argument.
std::string matchedFormat(const std::string& in) {
  static const char kIntegers[] = "diuoxXc";
  static const char kReals[] = "eEfFgG";
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    if (in[i] != '%') {
      out += in[i++];
      continue;
    }
    std::string spec(1, in[i++]);
    while (i < n && std::strchr("-+ #0", in[i]) != nullptr) spec += in[i++];
    if (i < n && in[i] == '*') {
      ++i;
      spec += star(next);
    } else {
      while (i < n && isDigit(in[i])) spec += in[i++];
    }
    if (i < n && in[i] == '.') {
      spec += in[i++];
      if (i < n && in[i] == '*') {
        ++i;
        spec += star(next);
      } else {
        while (i < n && isDigit(in[i])) spec += in[i++];
      }
    }
    char length = 0;
    if (i < n && std::strchr("hlL", in[i]) != nullptr) length = in[i++];
    const char conversion = i < n ? in[i++] : '\0';
    const bool consumes = conversion != '\0' && std::strchr("diuoxXcpseEfFgG", conversion) != nullptr;
    if (conversion == '%' || (consumes && next >= kArgumentCount)) {
      out += spec;
      if (length != 0) out += length;
      out += '%';
      continue;
    }
    if (!consumes) {
      // Invalid conversion (or the end of the format): the engine ends here.
      out += spec;
      if (length != 0) out += length;
      if (conversion != '\0') out += conversion;
      break;
    }
    const unsigned char pick = static_cast<unsigned char>(conversion);
    char matched = conversion;
    switch (kKinds[next++]) {
      case tKind::slot:
        if (std::strchr(kIntegers, conversion) == nullptr) matched = kIntegers[pick % 7];
        break;
      case tKind::narrow:
        matched = 's';
        if (length == 'l') length = 'h';
        break;
      case tKind::wide:
        matched = 's';
        length = 'l';
        break;
      case tKind::pointer:
        matched = 'p';
        break;
      case tKind::real:
        if (std::strchr(kReals, conversion) == nullptr) matched = kReals[pick % 6];
        if (length == 'L') length = 'l';
        break;
      case tKind::longReal:
        if (std::strchr(kReals, conversion) == nullptr) matched = kReals[pick % 6];
        length = 'L';
        break;
    }
    out += spec;
    if (length != 0) out += length;
    out += matched;
  }
  return out;
}

constexpr unsigned int kLargeArea = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned int areaSize = (data[0] | (static_cast<unsigned int>(data[1]) << 8)) % 1100u;
  const std::string format = matchedFormat(tovaluFuzz::inputText(data + 2, size - 2));
  tovaluFuzz::tLeakCheck leakCheck;

  static std::vector<char> large(kLargeArea);
  const int whole = formatAll(large.data(), kLargeArea, format.c_str());
  TOVALU_FUZZ_CHECK(whole >= -1 && whole < static_cast<int>(kLargeArea));
  if (whole >= 0) TOVALU_FUZZ_CHECK(std::strlen(large.data()) == static_cast<std::size_t>(whole));

  // Exactly areaSize bytes of heap, so that a write past the area is caught.
  std::vector<char> area(areaSize, '\x7f');
  const int result = formatAll(areaSize > 0 ? area.data() : nullptr, areaSize, format.c_str());
  if (areaSize == 0) {
    TOVALU_FUZZ_CHECK(result == -1);
    return 0;
  }
  if (result >= 0) {
    TOVALU_FUZZ_CHECK(static_cast<unsigned int>(result) < areaSize && area[result] == '\0');
    TOVALU_FUZZ_CHECK(result == whole && std::memcmp(area.data(), large.data(), static_cast<std::size_t>(result)) == 0);
  } else {
    TOVALU_FUZZ_CHECK(result == -1);
    TOVALU_FUZZ_CHECK(whole == -1 || static_cast<unsigned int>(whole) >= areaSize - 1);
    // The area holds the start of the whole text; a floating conversion cut by the bounded print
    // leaves its terminator in the last byte, so that byte is not compared.
    TOVALU_FUZZ_CHECK(std::memcmp(area.data(), large.data(), areaSize - 1) == 0);
  }
  return 0;
}
