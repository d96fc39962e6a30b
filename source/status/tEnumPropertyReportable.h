// Report item for enumerated values of one property, each rendered by the translator's
// translateEnumValue with the property identifier. Registered with the broker as
// "nTOVAL100::tEnumPropertyReportable". The identifier and the values are 32-bit: a long beyond
// that range is kept as its low 32 bits read as signed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "tValueListReportable.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

class TOVALU_API tEnumPropertyReportable : public tValueListReportable<tEnumPropertyReportable, tValue32Traits> {
  using tBase = tValueListReportable<tEnumPropertyReportable, tValue32Traits>;

 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // Property identifier 0, no values.
  tEnumPropertyReportable() = default;
  // The same; the status is not changed.
  explicit tEnumPropertyReportable(tStatus2& status);
  // The identifier (stored whatever the status) and the one value (not when status is negative).
  // Memory running out gives -50352.
  tEnumPropertyReportable(long propertyID, long value, tStatus2& status);
  // The identifier and a copy of values, both stored whatever the status. Memory running out
  // gives -50352.
  tEnumPropertyReportable(long propertyID, const std::vector<long>& values, tStatus2& status);
  // The identifier and the values; the broker part starts fresh.
  tEnumPropertyReportable(const tEnumPropertyReportable& other);
  // The broker part, the identifier and the values. A copy that fails for lack of memory marks
  // the list failed, which the next readExternal reports.
  tEnumPropertyReportable& operator=(const tEnumPropertyReportable& other);
  ~tEnumPropertyReportable() override;

  // The identifier and the values; the status is not used.
  long getPropertyID(tStatus2& status) const;
  const std::vector<long>& getPropertyValues(tStatus2& status) const;

  // Values whose text is empty add nothing; the prefix and title go before the first value that
  // has text, or alone (with the empty-container text) for no values.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
  // 1 for a tEnumPropertyReportable with the same identifier and the same values, else 0.
  std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const override;
  // The identifier as i32, a u32 count, then each value as i32.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

  // The copy step of clone: the identifier too.
  void ___assignForClone(const tEnumPropertyReportable& source, long& status);

 private:
  long _propertyID = 0;
};

}  // namespace nTOVAL100
