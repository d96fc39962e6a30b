#include "tSampleMessageTable.h"

namespace tovaluExample {

void* tSampleMessageTable::___classID = nullptr;
const nLUMO100::tClassImplementation tSampleMessageTable::___myClassImplementation{
    tSampleMessageTable::kName, tSampleMessageTable::___factory, tSampleMessageTable::___deleter,
    &tSampleMessageTable::___classID};

std::wstring tSampleMessageTable::convert(long stringID, nTOVAL100::tStatus2&) const {
  switch (stringID) {
    case kOverrange: return L"input over range";
    case kCableUnplugged: return L"sensor cable unplugged";
    case kCalibrationDue: return L"calibration due";
    default: return L"message " + std::to_wstring(stringID);
  }
}

}  // namespace tovaluExample
