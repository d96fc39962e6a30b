#include "iVariantReportable.h"

#include "brokerObjects.h"

namespace nTOVAL100 {

void* iVariantReportable::___classID = nullptr;

nLUMO100::tClass iVariantReportable::staticGetClass(long&) { return staticClassOf<iVariantReportable>(); }
nLUMO100::tClass iVariantReportable::staticGetClass() { return staticClassOf<iVariantReportable>(); }

void* iVariantReportable::___CPPKRLDynamicCast(nLUMO100::tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iVariantReportable::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

void* iVariantReportable::___CPPKRLCast(iVariantReportable* p, nLUMO100::tClassID classID) {
  return castInChain<iVariantReportable, nLUMO100::iCloneableExternalizable>(p, classID);
}
const void* iVariantReportable::___CPPKRLCast(const iVariantReportable* p, nLUMO100::tClassID classID) {
  return ___CPPKRLCast(const_cast<iVariantReportable*>(p), classID);
}

}  // namespace nTOVAL100
