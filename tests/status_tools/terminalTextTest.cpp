// The text `tovalu status` prints: UTF-8 for what is valid text, an escape for what is not.
#include <gtest/gtest.h>

#include <string>

#include "terminalText.h"

namespace {

std::string shown(const std::wstring& text) {
  std::string out = "[";
  appendTerminalText(out, text);
  return out;
}
std::string shown(const std::string& text) {
  std::string out = "[";
  appendTerminalText(out, text);
  return out;
}

TEST(TerminalText, WideTextAsUTF8WithEscapes) {
  std::wstring astral;  // U+1F600 in the platform's form
  if constexpr (sizeof(wchar_t) == 4) {
    astral = std::wstring(1, static_cast<wchar_t>(0x1F600));
  } else {
    astral = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  }
  const struct {
    std::wstring text;
    std::string expected;
  } cases[] = {
      {L"plain\ttab\nline", "[plain\ttab\nline"},
      {L"\u00E4\u07FF\u0800\uFFFD", "[\xC3\xA4\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD"},  // 2- and 3-byte forms at their edges
      {astral, "[\xF0\x9F\x98\x80"},
      {std::wstring(L"\x1B[2J\r") + static_cast<wchar_t>(0x7F) + static_cast<wchar_t>(0x85),
       "[\\u{1B}[2J\\u{D}\\u{7F}\\u{85}"},
      {std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"x" + static_cast<wchar_t>(0xD800), "[\\u{DC00}x\\u{D800}"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.expected);
  if constexpr (sizeof(wchar_t) == 4) {
    EXPECT_EQ(shown(std::wstring{static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(0x110000)}),
              "[\xF4\x8F\xBF\xBF\\u{110000}");
  }
}

TEST(TerminalText, NarrowTextKeepsValidUTF8AndEscapesTheRest) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"driver/open.cpp", "[driver/open.cpp"},
      {"\xC2\xB5s \xF0\x9F\x98\x80", "[\xC2\xB5s \xF0\x9F\x98\x80"},
      {"Ger\xE4t", "[Ger\\x{E4}t"},                           // Latin-1, not UTF-8
      {"\xC0\xAF", "[\\x{C0}\\x{AF}"},                        // an overlong '/'
      {"\xED\xA0\x80", "[\\x{ED}\\x{A0}\\x{80}"},             // an encoded surrogate
      {"\xF4\x90\x80\x80", "[\\x{F4}\\x{90}\\x{80}\\x{80}"},  // above U+10FFFF
      {"cut \xE2\x82", "[cut \\x{E2}\\x{82}"},                // a sequence cut at the end
      {std::string("nul\0bell\a", 9), "[nul\\u{0}bell\\u{7}"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.expected);
}

}  // namespace
