// Translator extension: the text of a signed 64-bit value.
#pragma once

#include <string>

#include "../platform/lumouTypes.h"
#include "../platform/tObject.h"
#include "../tovaluExport.h"
#include "tBrokerInterface.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iReportableTranslatorForI64 : public virtual nLUMO100::tObject {
 public:
  // Registered under the abstract name "nTOVAL100::iReportableTranslatorForI64".
  TOVALU_BROKER_INTERFACE(iReportableTranslatorForI64, nLUMO100::tObject)

  // The version of the extension the object implements; the library does not call it.
  virtual unsigned long getExtensionVersion(tStatus2& status) const = 0;
  virtual std::wstring translateI64(const nLUMO100::i64& value, tStatus2& status) const = 0;
};

}  // namespace nTOVAL100
