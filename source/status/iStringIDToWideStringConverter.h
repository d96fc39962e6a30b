// Turns a string identifier into its wide text. A caller registers a class that implements it and
// names that class in a string proxy reportable.
#pragma once

#include <string>

#include "../platform/tObject.h"
#include "../tovaluExport.h"
#include "tBrokerInterface.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iStringIDToWideStringConverter : public virtual nLUMO100::tObject {
 public:
  // Registered under the abstract name "nTOVAL100::iStringIDToWideStringConverter".
  TOVALU_BROKER_INTERFACE(iStringIDToWideStringConverter, nLUMO100::tObject)

  // The text of the string identifier stringID.
  virtual std::wstring convert(long stringID, tStatus2& status) const = 0;
};

}  // namespace nTOVAL100
