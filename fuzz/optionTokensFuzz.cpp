// The option text tokenizer: any text splits into countTokens() tokens, each a piece of the text
// that holds no white space unless it came from a quoted group.
#include <cstring>

#include "support/internal/tOptionTokens.h"
#include "fuzzSupport.h"

using nTOVAL100::tOptionTokens;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = tovaluFuzz::inputText(data, size);
  tovaluFuzz::tLeakCheck leakCheck;

  tOptionTokens tokens(text.c_str());
  TOVALU_FUZZ_CHECK(tokens.count() == tOptionTokens::countTokens(text.c_str()));
  if (tokens.count() == 0) return 0;
  TOVALU_FUZZ_CHECK(tokens.vector() != nullptr);

  // The tokens point into a copy of the text at the offsets they have in the text, so each one's
  // place follows from the first one's. The first starts at the first non-blank character (after
  // it when that is a quote).
  const char* const spaces = " \t\n\v\f\r";
  std::size_t first = text.find_first_not_of(spaces);
  TOVALU_FUZZ_CHECK(first != std::string::npos);
  if (text[first] == '"') ++first;
  std::size_t end = 0;
  // Where the closing quote of the previous token stood: a token may follow it directly.
  std::size_t closingQuote = std::string::npos;
  for (int i = 0; i < tokens.count(); ++i) {
    const char* token = tokens.vector()[i];
    TOVALU_FUZZ_CHECK(token != nullptr);
    const std::ptrdiff_t shift = token - tokens.vector()[0];
    TOVALU_FUZZ_CHECK(shift >= 0);
    const std::size_t at = first + static_cast<std::size_t>(shift);
    const std::size_t length = std::strlen(token);
    TOVALU_FUZZ_CHECK(at >= end && at + length <= text.size() && text.compare(at, length, token) == 0);
    const std::size_t after = at + length;
    if (at > 0 && text[at - 1] == '"' && at - 1 != closingQuote) {
      // A quoted group runs to the next quote or to the end.
      TOVALU_FUZZ_CHECK(after == text.size() || text[after] == '"');
      TOVALU_FUZZ_CHECK(std::memchr(token, '"', length) == nullptr);
      closingQuote = after;
      end = after < text.size() ? after + 1 : after;
    } else {
      TOVALU_FUZZ_CHECK(length > 0 && std::strpbrk(token, spaces) == nullptr);
      TOVALU_FUZZ_CHECK(at == 0 || at - 1 == closingQuote || std::strchr(spaces, text[at - 1]) != nullptr);
      TOVALU_FUZZ_CHECK(after == text.size() || std::strchr(spaces, text[after]) != nullptr);
      end = after;
    }
  }
  // Nothing but blanks after the last token.
  TOVALU_FUZZ_CHECK(text.find_first_not_of(spaces, end) == std::string::npos);
  return 0;
}
