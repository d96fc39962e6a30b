// The layout reportable that turns its report item into a heading: the item's usage-type text as
// the translator's appendTitle changes it.
#pragma once

#include <string>

#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iReportableTranslator.h"
#include "tLayoutReportable.h"

namespace nTOVAL100 {

class TOVALU_API tTitleReportable : public tLayoutReportable<tTitleReportable> {
 public:
  static void* ___classID;
  // Registered as "nTOVAL100::tTitleReportable".
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  tTitleReportable();
  // The status is not used.
  explicit tTitleReportable(tStatus2& status);
  tTitleReportable(const tTitleReportable& other);
  tTitleReportable& operator=(const tTitleReportable& other);
  ~tTitleReportable() override;

  // Calls the translator's appendTitle with text and status, whatever the status holds.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
};

}  // namespace nTOVAL100
