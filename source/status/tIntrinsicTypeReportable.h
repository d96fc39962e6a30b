// Report item for an ordered list of plain values of one type: the instances for i32, u32, i64,
// u64, f64 and std::wstring are part of the library and registered with the broker as
// "nTOVAL100::tIntrinsicTypeReportable<i32>" ... "nTOVAL100::tIntrinsicTypeReportable<_STL::wstring>".
#pragma once

#include <string>
#include <vector>

#include "../platform/lumouTypes.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "tValueListReportable.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

template <class T>
class TOVALU_API tIntrinsicTypeReportable : public tValueListReportable<tIntrinsicTypeReportable<T>, tValueTraits<T>> {
  using tBase = tValueListReportable<tIntrinsicTypeReportable<T>, tValueTraits<T>>;

 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // An empty list.
  tIntrinsicTypeReportable() = default;
  // An empty list; the status is not used.
  explicit tIntrinsicTypeReportable(tStatus2& status);
  // The one value; an empty list when status is negative. Memory running out gives -50352.
  tIntrinsicTypeReportable(const T& value, tStatus2& status);
  // A copy of values, made whatever the status. Memory running out gives -50352.
  tIntrinsicTypeReportable(const std::vector<T>& values, tStatus2& status);
  // The values; the broker part starts fresh.
  tIntrinsicTypeReportable(const tIntrinsicTypeReportable& other);
  // The broker part and the values. A copy that fails for lack of memory marks the list failed,
  // which the next readExternal reports.
  tIntrinsicTypeReportable& operator=(const tIntrinsicTypeReportable& other);
  ~tIntrinsicTypeReportable() override;

  // The values; the status is not used.
  const std::vector<T>& getValues(tStatus2& status) const;

  // Appends the value prefix, the title and the values' texts (separated), or the
  // empty-container text for no values. i64 values are rendered by the translator's i64
  // extension, else by translateI32 of their low 32 bits.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
};

// The library's instances and their registrations (made at start-up): the numeric types and std::wstring.
#define TOVALU_DECLARE_INTRINSIC_INSTANCE(T)                                                             \
  template <>                                                                                            \
  TOVALU_API const nLUMO100::tClassImplementation tIntrinsicTypeReportable<T>::___myClassImplementation; \
  extern template class tIntrinsicTypeReportable<T>;
TOVALU_FOR_EACH_NUMERIC_VALUE_TYPE(TOVALU_DECLARE_INTRINSIC_INSTANCE)
TOVALU_DECLARE_INTRINSIC_INSTANCE(std::wstring)
#undef TOVALU_DECLARE_INTRINSIC_INSTANCE

}  // namespace nTOVAL100
