// Report item for a list of absolute times of the platform. The library has no words for a time:
// the values are rendered only through the translator's extension iReportableTranslatorTimeAbsolute,
// and a translator without it shows a list of times as nothing at all. Registered with the broker
// as "nTOVAL100::tSSTimeAbsoluteReportable".
#pragma once

#include <string>
#include <vector>

#include "../platform/tClassImplementation.h"
#include "../platform/tSSTimeAbsolute.h"
#include "../tovaluExport.h"
#include "tValueListReportable.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

class TOVALU_API tSSTimeAbsoluteReportable
    : public tValueListReportable<tSSTimeAbsoluteReportable, tTimeAbsoluteTraits> {
  using tBase = tValueListReportable<tSSTimeAbsoluteReportable, tTimeAbsoluteTraits>;

 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // An empty list.
  tSSTimeAbsoluteReportable() = default;
  // An empty list; the status is not changed.
  explicit tSSTimeAbsoluteReportable(tStatus2& status);
  // The one time; an empty list when status is negative. Memory running out gives -50352.
  tSSTimeAbsoluteReportable(const tSSTimeAbsolute& time, tStatus2& status);
  // A copy of times, made whatever the status. Memory running out gives -50352.
  tSSTimeAbsoluteReportable(const std::vector<tSSTimeAbsolute>& times, tStatus2& status);
  // The times; the broker part starts fresh.
  tSSTimeAbsoluteReportable(const tSSTimeAbsoluteReportable& other);
  // The broker part and the times. A copy that fails for lack of memory marks the list failed,
  // which the next readExternal reports.
  tSSTimeAbsoluteReportable& operator=(const tSSTimeAbsoluteReportable& other);
  ~tSSTimeAbsoluteReportable() override;

  // The times; the status is not used.
  const std::vector<tSSTimeAbsolute>& getAbsoluteTimes(tStatus2& status) const;

  // With the time extension: the value prefix, the title and the times' texts (separated).
  // Without it nothing for the times. No times: the empty-container text either way. In a stream
  // each time is four u32: its 32-bit words at byte offsets 12, 8, 4 and 0.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
};

}  // namespace nTOVAL100
