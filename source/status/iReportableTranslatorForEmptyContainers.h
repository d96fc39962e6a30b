// Translator extension: the text shown for a reportable that holds no value.
#pragma once

#include <string>

#include "../platform/tObject.h"
#include "../tovaluExport.h"
#include "tBrokerInterface.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iReportableTranslatorForEmptyContainers : public virtual nLUMO100::tObject {
 public:
  // Registered under the abstract name "nTOVAL100::iReportableTranslatorForEmptyContainers".
  TOVALU_BROKER_INTERFACE(iReportableTranslatorForEmptyContainers, nLUMO100::tObject)

  // The version of the extension the object implements; the library does not call it.
  virtual unsigned long getExtensionVersion(tStatus2& status) const = 0;
  virtual std::wstring translateEmptyContainer(tStatus2& status) const = 0;
};

}  // namespace nTOVAL100
