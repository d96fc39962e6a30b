// Text for a terminal or a pipe: UTF-8 whatever the locale, with what cannot be shown written as
// an escape, so that a report never blanks out or garbles the terminal.
//
// Escapes: \u{HEX} for a character that is not valid Unicode text (a surrogate without its
// partner, a value above U+10FFFF) and for control characters other than tab and line feed;
// \x{HEX} for a byte of narrow text that is not part of valid UTF-8.
#pragma once

#include <string>

// Appends wide text (UTF-32 where wchar_t has 32 bits, UTF-16 where it has 16) as UTF-8.
void appendTerminalText(std::string& out, const std::wstring& text);

// Appends narrow text, taken as UTF-8, with invalid bytes and control characters escaped.
void appendTerminalText(std::string& out, const std::string& text);
// The same for one field of a line (a name in a column): tab and line feed are escaped too.
void appendTerminalField(std::string& out, const std::string& text);
// appendTerminalText into a text of its own.
std::string terminalText(const std::string& text);
