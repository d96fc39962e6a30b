// Translator extension: the text shown for a reportable that holds no value.
#pragma once

#include <string>

#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../platform/tObject.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iReportableTranslatorForEmptyContainers : public virtual nLUMO100::tObject {
 public:
  static void* ___classID;
  // The registration of the abstract name "nTOVAL100::iReportableTranslatorForEmptyContainers"
  // (its factory refuses with -88306).
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static nLUMO100::tClass staticGetClass(long& status);
  static nLUMO100::tClass staticGetClass();

  // The version of the extension the object implements; the library does not call it.
  virtual unsigned long getExtensionVersion(tStatus2& status) const = 0;
  virtual std::wstring translateEmptyContainer(tStatus2& status) const = 0;

  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override;
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override;
  // This object for its own class ID; otherwise nLUMO100::tObject's chain answers.
  static void* ___CPPKRLCast(iReportableTranslatorForEmptyContainers* p, nLUMO100::tClassID classID);
  static const void* ___CPPKRLCast(const iReportableTranslatorForEmptyContainers* p, nLUMO100::tClassID classID);
};

}  // namespace nTOVAL100
