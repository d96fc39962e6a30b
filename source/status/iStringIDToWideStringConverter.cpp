#include "iStringIDToWideStringConverter.h"

#include "brokerObjects.h"

namespace nTOVAL100 {

void* iStringIDToWideStringConverter::___classID = nullptr;

nLUMO100::tClass iStringIDToWideStringConverter::staticGetClass(long&) { return staticClassOf<iStringIDToWideStringConverter>(); }
nLUMO100::tClass iStringIDToWideStringConverter::staticGetClass() { return staticClassOf<iStringIDToWideStringConverter>(); }

void* iStringIDToWideStringConverter::___CPPKRLDynamicCast(nLUMO100::tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iStringIDToWideStringConverter::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

void* iStringIDToWideStringConverter::___CPPKRLCast(iStringIDToWideStringConverter* p, nLUMO100::tClassID classID) {
  return castInChain<iStringIDToWideStringConverter, nLUMO100::tObject>(p, classID);
}
const void* iStringIDToWideStringConverter::___CPPKRLCast(const iStringIDToWideStringConverter* p, nLUMO100::tClassID classID) {
  return ___CPPKRLCast(const_cast<iStringIDToWideStringConverter*>(p), classID);
}

}  // namespace nTOVAL100
