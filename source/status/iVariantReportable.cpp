#include "iVariantReportable.h"

namespace nTOVAL100 {

// Casts recognise a reportable by this variable's address, not its value.
void* iVariantReportable::___classID = nullptr;

}  // namespace nTOVAL100
