/*
 * Splits an option text into tokens, reports what could not be taken as written, and passes the
 * tokens to the derived class's configure.
 */
#include "tConfigurable.h"

#include "internal/tFindingsCollector.h"
#include "internal/tOptionTokens.h"

namespace nTOVAL100 {

// Derived destructors call this one, so it needs a body although it is pure virtual.
tConfigurable::~tConfigurable() = default;

void tConfigurable::configure(const char* text) {
  tOptionTokens tokens(text);
  tFindingsCollector findings;
  reportSplit(text, tokens, findings);
  configure(tokens.count(), tokens.vector());
}

void tConfigurable::reportSplit(const char* text, const tOptionTokens& tokens, tFindingsCollector& findings) {
  if (const char* const quote = tOptionTokens::unclosedQuote(text)) {
    findings.finding("the quote opened at %s is never closed; read to the end of the text",
                     tConfigFindings::tShown(quote).text());
  }
  if (tokens.count() > 0 && tokens.vector() == nullptr) {
    findings.finding("the text is not applied: memory ran out while it was split into tokens");
  }
}

}  // namespace nTOVAL100
