// A reportable: typed data that renders itself as wide text through a caller's translator.
#pragma once

#include <cstdint>
#include <string>

#include "../platform/iCloneableExternalizable.h"
#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class iReportableTranslator;
class tStatus2;

class TOVALU_API iVariantReportable : public nLUMO100::iCloneableExternalizable {
 public:
  static void* ___classID;
  // The registration of the abstract name "nTOVAL100::iVariantReportable"
  // (its factory refuses with -88306).
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static nLUMO100::tClass staticGetClass(long& status);
  static nLUMO100::tClass staticGetClass();

  // Appends this reportable's text to text.
  virtual void generateReport(const iReportableTranslator& translator, std::wstring& text,
                              tStatus2& status) const = 0;
  // 1 when other is of the same class and holds equal data, else 0.
  virtual std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const = 0;

  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override;
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override;
  // This object for its own class ID; otherwise nLUMO100::iCloneableExternalizable's chain answers.
  static void* ___CPPKRLCast(iVariantReportable* p, nLUMO100::tClassID classID);
  static const void* ___CPPKRLCast(const iVariantReportable* p, nLUMO100::tClassID classID);
};

}  // namespace nTOVAL100
