/*
 * Builds one option text from command-line words, quoting those the library's tokenizer would not
 * read as one token.
 */
#include "optionWords.h"

#include "support/internal/tOptionTokens.h"

bool joinOptionWords(const std::vector<std::string>& words, std::string& text, std::string& problem) {
  text.clear();
  if (words.size() == 1) {
    text = words.front();
    return true;
  }
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    if (nTOVAL100::tOptionTokens::countTokens(word.c_str()) == 1) {
      text += word;
    } else if (word.find('"') == std::string::npos) {
      text += '"' + word + '"';
    } else {
      // On failure text still holds the words joined so far, so a caller must not use it.
      problem = "the word " + word +
                " holds blanks and a double quote, so it cannot reach the library as one token; give the whole "
                "option text as one quoted argument instead";
      return false;
    }
  }
  return true;
}
