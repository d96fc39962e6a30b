// Report item for a list of property identifiers, each rendered by the translator's
// translatePropertyID. Registered with the broker as "nTOVAL100::tPropertyIDReportable".
// Identifiers are 32-bit: a long beyond that range is kept as its low 32 bits read as signed.
#pragma once

#include <string>
#include <vector>

#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "tValueListReportable.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

class TOVALU_API tPropertyIDReportable : public tValueListReportable<tPropertyIDReportable, tValue32Traits> {
  using tBase = tValueListReportable<tPropertyIDReportable, tValue32Traits>;

 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // An empty list.
  tPropertyIDReportable() = default;
  // An empty list; the status is not changed.
  explicit tPropertyIDReportable(tStatus2& status);
  // The one identifier; an empty list when status is negative. Memory running out gives -50352.
  tPropertyIDReportable(long propertyID, tStatus2& status);
  // A copy of propertyIDs, made whatever the status. Memory running out gives -50352.
  tPropertyIDReportable(const std::vector<long>& propertyIDs, tStatus2& status);
  // The identifiers; the broker part starts fresh.
  tPropertyIDReportable(const tPropertyIDReportable& other);
  // The broker part and the identifiers. A copy that fails for lack of memory marks the list
  // failed, which the next readExternal reports.
  tPropertyIDReportable& operator=(const tPropertyIDReportable& other);
  ~tPropertyIDReportable() override;

  // The identifiers; the status is not used.
  const std::vector<long>& getData(tStatus2& status) const;

  // Identifiers whose text is empty add nothing; the prefix and title go before the first
  // identifier that has text, or alone (with the empty-container text) for no identifiers.
  // The stream form is that of an i32 list (a u32 count, then each identifier as i32), yet a
  // tPropertyIDReportable is never equivalent to an i32 list.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
};

}  // namespace nTOVAL100
