// The layout reportable of a line break: its report item's text is the usage-type text alone
// (tStatus2Description::addNewline uses usage type 223).
#pragma once

#include <string>

#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iReportableTranslator.h"
#include "tLayoutReportable.h"

namespace nTOVAL100 {

class TOVALU_API tWhiteSpaceReportable : public tLayoutReportable<tWhiteSpaceReportable> {
 public:
  static void* ___classID;
  // Registered as "nTOVAL100::tWhiteSpaceReportable".
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  tWhiteSpaceReportable();
  // The status is not used.
  explicit tWhiteSpaceReportable(tStatus2& status);
  tWhiteSpaceReportable(const tWhiteSpaceReportable& other);
  tWhiteSpaceReportable& operator=(const tWhiteSpaceReportable& other);
  ~tWhiteSpaceReportable() override;

  // Appends nothing.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
};

}  // namespace nTOVAL100
