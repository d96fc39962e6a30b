/*
 * Splits an option text into tokens and hands them to the subclass's argc/argv configure().
 */
#include "tConfigurable.h"

#include "tOptionTokens.h"

namespace nTOVAL100 {

tConfigurable::~tConfigurable() = default;

void tConfigurable::configure(const char* text) {
  tOptionTokens tokens(text);
  configure(tokens.count(), tokens.vector());
}

}  // namespace nTOVAL100
