// Turns a string identifier into its wide text. A caller registers a class that implements it and
// names that class in a string proxy reportable.
#pragma once

#include <string>

#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../platform/tObject.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iStringIDToWideStringConverter : public virtual nLUMO100::tObject {
 public:
  static void* ___classID;
  // The registration of the abstract name "nTOVAL100::iStringIDToWideStringConverter"
  // (its factory refuses with -88306).
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static nLUMO100::tClass staticGetClass(long& status);
  static nLUMO100::tClass staticGetClass();

  // The text of the string identifier stringID.
  virtual std::wstring convert(long stringID, tStatus2& status) const = 0;

  void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) override;
  const void* ___CPPKRLDynamicCast(nLUMO100::tClassID classID) const override;
  // This object for its own class ID; otherwise nLUMO100::tObject's chain answers.
  static void* ___CPPKRLCast(iStringIDToWideStringConverter* p, nLUMO100::tClassID classID);
  static const void* ___CPPKRLCast(const iStringIDToWideStringConverter* p, nLUMO100::tClassID classID);
};

}  // namespace nTOVAL100
