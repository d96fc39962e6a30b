// The former name of the bounded writer, kept while its users move to tTextWriter.
#pragma once

#include "tTextWriter.h"

namespace nTOVAL100 {

using tInquireWriter = tTextWriter;

}  // namespace nTOVAL100
