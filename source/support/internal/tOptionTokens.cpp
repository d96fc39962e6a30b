#include "tOptionTokens.h"

#include <cstring>

#include "../../platform/moxMemory.h"

namespace nTOVAL100 {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

const char* skipSpace(const char* p) {
  while (isSpace(*p)) ++p;
  return p;
}

}  // namespace

int tOptionTokens::countTokens(const char* text) { return scan(text, nullptr); }

const char* tOptionTokens::unclosedQuote(const char* text) {
  const char* quote = nullptr;
  scan(text, &quote);
  return quote;
}

int tOptionTokens::scan(const char* text, const char** unclosed) {
  if (text == nullptr) return 0;
  int count = 0;
  const char* p = skipSpace(text);
  while (*p != '\0') {
    ++count;
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      if (close == nullptr) {
        // An unterminated quote is the last token.
        if (unclosed != nullptr) *unclosed = p;
        break;
      }
      p = close + 1;
    } else {
      while (*p != '\0' && !isSpace(*p)) ++p;
    }
    p = skipSpace(p);
  }
  return count;
}

tOptionTokens::tOptionTokens(const char* text) {
  _count = countTokens(text);
  if (_count == 0) return;

  const std::size_t length = std::strlen(text);
  _vector = static_cast<char**>(_memNewUsingCRT(sizeof(char*) * static_cast<std::size_t>(_count), 0, nullptr));
  _copy = static_cast<char*>(_memNewUsingCRT(length + 1, 0, nullptr));
  if (_vector == nullptr || _copy == nullptr) {
    _memDelete(_vector);
    _memDelete(_copy);
    _vector = nullptr;
    _copy = nullptr;
    return;
  }
  std::memcpy(_copy, text, length + 1);

  char* p = _copy;
  for (int i = 0; i < _count; ++i) {
    while (isSpace(*p)) ++p;
    if (*p == '\0') break;
    if (*p == '"') {
      ++p;
      _vector[i] = p;
      while (*p != '\0' && *p != '"') ++p;
    } else {
      _vector[i] = p;
      while (*p != '\0' && !isSpace(*p)) ++p;
    }
    if (*p != '\0') *p++ = '\0';
  }
}

tOptionTokens::~tOptionTokens() {
  _memDelete(_vector);
  _memDelete(_copy);
}

}  // namespace nTOVAL100
