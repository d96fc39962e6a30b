#include "iReportableTranslatorForI64.h"

namespace nTOVAL100 {

// The address of this static is the class ID; its value stays null.
void* iReportableTranslatorForI64::___classID = nullptr;

}  // namespace nTOVAL100
