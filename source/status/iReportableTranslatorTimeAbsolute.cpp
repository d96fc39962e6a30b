#include "iReportableTranslatorTimeAbsolute.h"

#include "brokerObjects.h"

namespace nTOVAL100 {

void* iReportableTranslatorTimeAbsolute::___classID = nullptr;

nLUMO100::tClass iReportableTranslatorTimeAbsolute::staticGetClass(long&) { return staticClassOf<iReportableTranslatorTimeAbsolute>(); }
nLUMO100::tClass iReportableTranslatorTimeAbsolute::staticGetClass() { return staticClassOf<iReportableTranslatorTimeAbsolute>(); }

void* iReportableTranslatorTimeAbsolute::___CPPKRLDynamicCast(nLUMO100::tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iReportableTranslatorTimeAbsolute::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

void* iReportableTranslatorTimeAbsolute::___CPPKRLCast(iReportableTranslatorTimeAbsolute* p, nLUMO100::tClassID classID) {
  return castInChain<iReportableTranslatorTimeAbsolute, nLUMO100::tObject>(p, classID);
}
const void* iReportableTranslatorTimeAbsolute::___CPPKRLCast(const iReportableTranslatorTimeAbsolute* p, nLUMO100::tClassID classID) {
  return ___CPPKRLCast(const_cast<iReportableTranslatorTimeAbsolute*>(p), classID);
}

}  // namespace nTOVAL100
