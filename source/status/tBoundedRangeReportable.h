// Report item for a range of one numeric type, rendered as the lower bound, the translator's range
// separator and the upper bound. The instances for i32, u32, i64, u64 and f64 are part of the
// library and registered with the broker as "nTOVAL100::tBoundedRangeReportable<i32>" and so on.
#pragma once

#include <cstdint>
#include <string>

#include "../platform/lumouTypes.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iVariantReportable.h"
#include "tCloneableBrokerClass.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

template <class T>
class TOVALU_API tBoundedRangeReportable
    : public tCloneableBrokerClass<tBoundedRangeReportable<T>, iVariantReportable> {
 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // Both bounds 0.
  tBoundedRangeReportable() = default;
  // The bounds as given; the status is not used (a range holds no container that could fail).
  tBoundedRangeReportable(const T& lower, const T& upper, tStatus2& status);
  // The bounds; the broker part starts fresh.
  tBoundedRangeReportable(const tBoundedRangeReportable& other);
  // The broker part and the bounds.
  tBoundedRangeReportable& operator=(const tBoundedRangeReportable& other);
  ~tBoundedRangeReportable() override;

  // The bounds; the status is not used.
  const T& getLowerBound(tStatus2& status) const;
  const T& getUpperBound(tStatus2& status) const;

  // Appends the value prefix and the title whatever the status, then (while the status is not
  // negative) the lower bound, the range separator and the upper bound.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
  // 1 for an object of the same instance with equal bounds, else 0.
  std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const override;
  // The lower bound, then the upper bound.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  T _lower{};
  T _upper{};
};

// The library's instances and their registrations (made at start-up): the numeric types.
#define TOVALU_DECLARE_RANGE_INSTANCE(T)                                                                \
  template <>                                                                                           \
  TOVALU_API const nLUMO100::tClassImplementation tBoundedRangeReportable<T>::___myClassImplementation; \
  extern template class tBoundedRangeReportable<T>;
TOVALU_FOR_EACH_NUMERIC_VALUE_TYPE(TOVALU_DECLARE_RANGE_INSTANCE)
#undef TOVALU_DECLARE_RANGE_INSTANCE

}  // namespace nTOVAL100
