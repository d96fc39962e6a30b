// The option text that reaches the library's grammar with each command-line word as one token.
#pragma once

#include <string>
#include <vector>

// One word is the option text itself (as TVL_TRACE_CONFIG holds it). Several words become a
// text that the library splits back into one token per word: a word the library reads as one
// token (a plain word, or one in double quotes) stays as typed; a word with blanks is put in
// double quotes. False, with problem set, for a word that cannot be one token (it holds blanks
// and a double quote).
bool joinOptionWords(const std::vector<std::string>& words, std::string& text, std::string& problem);
