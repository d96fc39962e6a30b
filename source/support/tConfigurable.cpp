#include "tConfigurable.h"

#include "internal/tConfigFindings.h"
#include "internal/tOptionTokens.h"

namespace nTOVAL100 {

tConfigurable::~tConfigurable() = default;

void tConfigurable::configure(const char* text) {
  tOptionTokens tokens(text);
  if (const char* const quote = tOptionTokens::unclosedQuote(text)) {
    tConfigFindings::finding("the quote opened at %s is never closed; read to the end of the text",
                             tConfigFindings::tShown(quote).text());
  }
  if (tokens.count() > 0 && tokens.vector() == nullptr) {
    tConfigFindings::finding("the text is not applied: memory ran out while it was split into tokens");
  }
  configure(tokens.count(), tokens.vector());
}

}  // namespace nTOVAL100
