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

const tKind kKinds[] = {tKind::slot,    tKind::narrow, tKind::slot,     tKind::wide, tKind::real, tKind::slot,
                        tKind::pointer, tKind::narrow, tKind::longReal, tKind::slot, tKind::slot, tKind::narrow,
                        tKind::slot,    tKind::real,   tKind::wide,     tKind::slot};
constexpr std::size_t kArgumentCount = sizeof kKinds / sizeof kKinds[0];

const char* const kNullText = nullptr;
// Wide characters (index 3) have low 8 bits that are not 0, so the written text holds no NUL.

// The values, by position; the call below passes the same ones.
const tSlot kSlots[kArgumentCount] = {
    42, 0, 0xFFFFFFFFul, 0, 0, 0x80000000ul, 0, 0, 0, 0, 0xFFFFFFFF7FFF8000ul, 0, 0x7FFFFFFFul, 0, 0, 12345678901ul};
const char* const kTexts[kArgumentCount] = {nullptr, "abcdef", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr,  nullptr, "",      nullptr, nullptr, nullptr, nullptr};
const wchar_t* const kWides[kArgumentCount] = {nullptr, nullptr, nullptr, L"w\x141z\x7f", nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr,        nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr};
const double kReals[kArgumentCount] = {0, 0, 0, 0, -1.5e300, 0, 0, 0, 0, 0, 0, 0, 0, 0.1, 0, 0};
const long double kLongReal = 3.25L;

int formatAll(char* out, unsigned int size, const char* format) {
  static int object = 0;
  return tFormatEngine::formatArguments(out, size, format, kSlots[0], kTexts[1], kSlots[2], kWides[3], kReals[4],
                                        kSlots[5], static_cast<void*>(&object), kNullText, kLongReal, kSlots[9],
                                        kSlots[10], kTexts[11], kSlots[12], kReals[13], kWides[14], kSlots[15]);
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
    std::string directive(1, in[i++]);
    while (i < n && std::strchr("-+ #0", in[i]) != nullptr) directive += in[i++];
    if (i < n && in[i] == '*') {
      ++i;
      directive += star(next);
    } else {
      while (i < n && isDigit(in[i])) directive += in[i++];
    }
    if (i < n && in[i] == '.') {
      directive += in[i++];
      if (i < n && in[i] == '*') {
        ++i;
        directive += star(next);
      } else {
        while (i < n && isDigit(in[i])) directive += in[i++];
      }
    }
    char length = 0;
    if (i < n && std::strchr("hlL", in[i]) != nullptr) length = in[i++];
    const char conversion = i < n ? in[i++] : '\0';
    const bool consumes = conversion != '\0' && std::strchr("diuoxXcpseEfFgG", conversion) != nullptr;
    if (conversion == '%' || (consumes && next >= kArgumentCount)) {
      out += directive;
      if (length != 0) out += length;
      out += '%';
      continue;
    }
    if (!consumes) {
      // Invalid conversion (or the end of the format): the engine ends here.
      out += directive;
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
      case tKind::pointer: matched = 'p'; break;
      case tKind::real:
        if (std::strchr(kReals, conversion) == nullptr) matched = kReals[pick % 6];
        if (length == 'L') length = 'l';
        break;
      case tKind::longReal:
        if (std::strchr(kReals, conversion) == nullptr) matched = kReals[pick % 6];
        length = 'L';
        break;
    }
    out += directive;
    if (length != 0) out += length;
    out += matched;
  }
  return out;
}

std::int32_t signed32(tSlot slot) {
  const std::uint32_t v = static_cast<std::uint32_t>(slot & 0xFFFFFFFFu);
  return v <= 0x7FFFFFFFu ? static_cast<std::int32_t>(v) : -static_cast<std::int32_t>(~v) - 1;
}

// What the C library's printf writes for the matched format, where the engine's conversions mean
// the same as printf's; false where they differ by design ("#", "c", "p", "u" with a sign flag,
// " " together with "+", a zero precision of the value 0, "%" with fields) or the fields are
// wider than a quick comparison needs.
#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
bool printfText(const std::string& format, std::string& out) {
  std::size_t next = 0;
  std::size_t i = 0;
  const std::size_t n = format.size();
  char piece[4096];
  while (i < n) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    ++i;
    std::string flags;
    while (i < n && std::strchr("-+ #0", format[i]) != nullptr) flags += format[i++];
    long width = -1;
    long precision = -1;
    if (i < n && format[i] == '*') {
      ++i;
      const std::int32_t w = signed32(kSlots[next++]);
      if (w < 0) flags += '-';
      width = w < 0 ? -static_cast<long>(w) : w;
    } else if (i < n && isDigit(format[i])) {
      width = 0;
      for (; i < n && isDigit(format[i]); ++i) width = width > 100000 ? width : width * 10 + (format[i] - '0');
    }
    if (i < n && format[i] == '.') {
      ++i;
      if (i < n && format[i] == '*') {
        ++i;
        const std::int32_t p = signed32(kSlots[next++]);
        precision = p < 0 ? -1 : p;
      } else {
        precision = 0;
        for (; i < n && isDigit(format[i]); ++i) {
          precision = precision > 100000 ? precision : precision * 10 + (format[i] - '0');
        }
      }
    }
    char length = 0;
    if (i < n && std::strchr("hlL", format[i]) != nullptr) length = format[i++];
    const char conversion = i < n ? format[i++] : '\0';
    if (width > 1000 || precision > 1000) return false;
    const bool hash = flags.find('#') != std::string::npos;
    const bool sign = flags.find_first_of(" +") != std::string::npos;
    const bool bothSigns = flags.find(' ') != std::string::npos && flags.find('+') != std::string::npos;
    std::string c = "%" + flags;
    if (width >= 0) c += std::to_string(width);
    if (precision >= 0) c += "." + std::to_string(precision);
    int written = 0;
    switch (conversion) {
      case '%':
        if (!flags.empty() || width >= 0 || precision >= 0 || length != 0) return false;
        out += '%';
        continue;
      case 'd':
      case 'i': {
        const tSlot raw = kSlots[next++];
        const int v = length == 'h' ? static_cast<short>(raw & 0xFFFFu) : signed32(raw);
        if (bothSigns || (precision == 0 && v == 0)) return false;
        written = std::snprintf(piece, sizeof piece, (c + "d").c_str(), v);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const tSlot raw = kSlots[next++];
        const unsigned v =
            length == 'h' ? static_cast<unsigned>(raw & 0xFFFFu) : static_cast<unsigned>(raw & 0xFFFFFFFFu);
        if (hash || (conversion == 'u' && sign) || (precision == 0 && v == 0)) return false;
        written = std::snprintf(piece, sizeof piece, (c + conversion).c_str(), v);
        break;
      }
      case 's': {
        std::string text;
        if (length == 'l') {
          for (const wchar_t* w = kWides[next]; w != nullptr && *w != L'\0'; ++w) {
            text += static_cast<char>(static_cast<std::uint32_t>(*w) & 0xFFu);
          }
        } else if (kTexts[next] != nullptr) {
          text = kTexts[next];
        }
        ++next;
        written = std::snprintf(piece, sizeof piece, (c + "s").c_str(), text.c_str());
        break;
      }
      case 'c':
      case 'p': ++next; continue;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
        if (length == 'L') {
          written = std::snprintf(piece, sizeof piece, (c + "L" + conversion).c_str(), kLongReal);
        } else {
          written = std::snprintf(piece, sizeof piece, (c + conversion).c_str(), kReals[next]);
        }
        ++next;
        break;
      default:
        out += "<<invalid conversion specifier '";
        if (conversion != '\0') out += conversion;
        out += "'>>";
        return true;
    }
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof piece) return false;
    out.append(piece, static_cast<std::size_t>(written));
  }
  return true;
}
#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif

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
  if (whole >= 0) {
    TOVALU_FUZZ_CHECK(std::strlen(large.data()) == static_cast<std::size_t>(whole));
    std::string expected;
    if (printfText(format, expected)) TOVALU_FUZZ_CHECK(expected == large.data());
  }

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
