// Translator extension: the text of an absolute time.
#pragma once

#include <string>

#include "../platform/tObject.h"
#include "../platform/tSSTimeAbsolute.h"
#include "../tovaluExport.h"
#include "tBrokerInterface.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iReportableTranslatorTimeAbsolute : public virtual nLUMO100::tObject {
 public:
  // Registered under the abstract name "nTOVAL100::iReportableTranslatorTimeAbsolute".
  TOVALU_BROKER_INTERFACE(iReportableTranslatorTimeAbsolute, nLUMO100::tObject)

  // The version of the extension the object implements; the library does not call it.
  virtual unsigned long getExtensionVersion(tStatus2& status) const = 0;
  virtual std::wstring translateTimeAbsolute(const tSSTimeAbsolute& value, tStatus2& status) const = 0;
};

}  // namespace nTOVAL100
