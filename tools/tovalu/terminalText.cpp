#include "terminalText.h"

#include <cstdint>
#include <cstdio>

namespace {

// \u{HEX} for a character, \x{HEX} for a byte.
void appendEscape(std::string& out, char kind, std::uint32_t value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, kind == 'u' ? "\\u{%X}" : "\\x{%02X}", static_cast<unsigned>(value));
  out += escape;
}

bool isShownControl(std::uint32_t c) { return c == '\t' || c == '\n'; }
// 0x80 to 0x9F count as well: a terminal may take U+009B as the start of a control sequence, like
// ESC [.
bool isControl(std::uint32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// One code point that is valid Unicode text. oneField: tab and line feed are escaped as well.
void appendCodePoint(std::string& out, std::uint32_t c, bool oneField = false) {
  if (isControl(c) && (oneField || !isShownControl(c))) {
    appendEscape(out, 'u', c);
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length of the valid UTF-8 sequence at text[i] and its code point, or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF are not).
std::size_t decodeUtf8(const std::string& text, std::size_t i, std::uint32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to length - 1 bytes past the lead.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // C0 AF would decode to 0x2F, below the minimum of 0x80 for two bytes, and is refused as
  // overlong.
  if (c < minimum || c > 0x10FFFF || isSurrogate(c)) return 0;
  return length;
}

}  // namespace

void appendTerminalText(std::string& out, const std::wstring& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint32_t>(text[i]);
    // A plain if: the surrogate helpers are then used on every system.
    if (sizeof(wchar_t) == 2) {
      c &= 0xFFFF;
      if (isHighSurrogate(c) && i + 1 < text.size()) {
        const std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
        if (isLowSurrogate(low)) {
          appendCodePoint(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
      }
    }
    if (isSurrogate(c) || c > 0x10FFFF) {
      appendEscape(out, 'u', c);
    } else {
      appendCodePoint(out, c);
    }
  }
}

namespace {

void appendNarrow(std::string& out, const std::string& text, bool oneField) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t c = 0;
    const std::size_t length = decodeUtf8(text, i, c);
    if (length == 0) {
      appendEscape(out, 'x', static_cast<std::uint8_t>(text[i]));
      ++i;
    } else {
      appendCodePoint(out, c, oneField);
      i += length;
    }
  }
}

}  // namespace

void appendTerminalText(std::string& out, const std::string& text) { appendNarrow(out, text, false); }

void appendTerminalField(std::string& out, const std::string& text) { appendNarrow(out, text, true); }

std::string terminalText(const std::string& text) {
  std::string out;
  appendNarrow(out, text, false);
  return out;
}
