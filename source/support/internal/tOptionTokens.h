// Splitting of option text into an argument vector.
#pragma once

#include "../../tovaluExport.h"

namespace nTOVAL100 {

// Owns the tokens of one option text. White space is the space and the characters 9 to 13; a
// token that begins with a double quote runs to the next double quote (which is dropped) or, when
// none follows, to the end of the text; quotes elsewhere are ordinary characters. The vector and
// the private copy of the text come from the platform allocator; when either cannot be allocated,
// count() still tells the number of tokens and vector() is null.
class TOVALU_API tOptionTokens {
 public:
  explicit tOptionTokens(const char* text);
  ~tOptionTokens();

  tOptionTokens(const tOptionTokens&) = delete;
  tOptionTokens& operator=(const tOptionTokens&) = delete;

  int count() const { return _count; }
  char** vector() const { return _vector; }

  // Counts the tokens of text without allocating (a null text has none).
  static int countTokens(const char* text);
  // The double quote that opens the last token of text and is never closed, or null.
  static const char* unclosedQuote(const char* text);

 private:
  // Counts the tokens; when unclosed is not null it receives unclosedQuote's answer.
  static int scan(const char* text, const char** unclosed);

  int _count = 0;
  char** _vector = nullptr;
  char* _copy = nullptr;
};

}  // namespace nTOVAL100
