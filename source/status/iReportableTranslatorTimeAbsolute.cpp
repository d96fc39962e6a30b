#include "iReportableTranslatorTimeAbsolute.h"

namespace nTOVAL100 {

// Gives the extension its class ID, which is this variable's address.
void* iReportableTranslatorTimeAbsolute::___classID = nullptr;

}  // namespace nTOVAL100
