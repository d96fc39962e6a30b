#include "iReportableTranslatorForEmptyContainers.h"

namespace nTOVAL100 {

// Defines the static whose address, not its null value, identifies this extension.
void* iReportableTranslatorForEmptyContainers::___classID = nullptr;

}  // namespace nTOVAL100
