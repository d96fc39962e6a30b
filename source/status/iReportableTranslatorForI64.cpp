#include "iReportableTranslatorForI64.h"

#include "brokerObjects.h"

namespace nTOVAL100 {

void* iReportableTranslatorForI64::___classID = nullptr;

nLUMO100::tClass iReportableTranslatorForI64::staticGetClass(long&) { return staticClassOf<iReportableTranslatorForI64>(); }
nLUMO100::tClass iReportableTranslatorForI64::staticGetClass() { return staticClassOf<iReportableTranslatorForI64>(); }

void* iReportableTranslatorForI64::___CPPKRLDynamicCast(nLUMO100::tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iReportableTranslatorForI64::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

void* iReportableTranslatorForI64::___CPPKRLCast(iReportableTranslatorForI64* p, nLUMO100::tClassID classID) {
  return castInChain<iReportableTranslatorForI64, nLUMO100::tObject>(p, classID);
}
const void* iReportableTranslatorForI64::___CPPKRLCast(const iReportableTranslatorForI64* p, nLUMO100::tClassID classID) {
  return ___CPPKRLCast(const_cast<iReportableTranslatorForI64*>(p), classID);
}

}  // namespace nTOVAL100
