#include "iStringIDToWideStringConverter.h"

namespace nTOVAL100 {

// Defines the static whose address serves as the converter interface's class ID.
void* iStringIDToWideStringConverter::___classID = nullptr;

}  // namespace nTOVAL100
