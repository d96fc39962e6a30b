// A reportable: typed data that renders itself as wide text through a caller's translator.
#pragma once

#include <cstdint>
#include <string>

#include "../platform/iCloneableExternalizable.h"
#include "../tovaluExport.h"
#include "tBrokerInterface.h"

namespace nTOVAL100 {

class iReportableTranslator;
class tStatus2;

class TOVALU_API iVariantReportable : public nLUMO100::iCloneableExternalizable {
 public:
  // Registered under the abstract name "nTOVAL100::iVariantReportable".
  TOVALU_BROKER_INTERFACE(iVariantReportable, nLUMO100::iCloneableExternalizable)

  // Appends this reportable's text to text.
  virtual void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const = 0;
  // 1 when other is of the same class and holds equal data, else 0.
  virtual std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const = 0;
};

}  // namespace nTOVAL100
