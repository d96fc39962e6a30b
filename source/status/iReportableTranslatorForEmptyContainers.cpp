#include "iReportableTranslatorForEmptyContainers.h"

#include "brokerObjects.h"

namespace nTOVAL100 {

void* iReportableTranslatorForEmptyContainers::___classID = nullptr;

nLUMO100::tClass iReportableTranslatorForEmptyContainers::staticGetClass(long&) { return staticClassOf<iReportableTranslatorForEmptyContainers>(); }
nLUMO100::tClass iReportableTranslatorForEmptyContainers::staticGetClass() { return staticClassOf<iReportableTranslatorForEmptyContainers>(); }

void* iReportableTranslatorForEmptyContainers::___CPPKRLDynamicCast(nLUMO100::tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iReportableTranslatorForEmptyContainers::___CPPKRLDynamicCast(nLUMO100::tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

void* iReportableTranslatorForEmptyContainers::___CPPKRLCast(iReportableTranslatorForEmptyContainers* p, nLUMO100::tClassID classID) {
  return castInChain<iReportableTranslatorForEmptyContainers, nLUMO100::tObject>(p, classID);
}
const void* iReportableTranslatorForEmptyContainers::___CPPKRLCast(const iReportableTranslatorForEmptyContainers* p, nLUMO100::tClassID classID) {
  return ___CPPKRLCast(const_cast<iReportableTranslatorForEmptyContainers*>(p), classID);
}

}  // namespace nTOVAL100
