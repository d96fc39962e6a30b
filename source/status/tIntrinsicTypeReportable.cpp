/*
 * Implements a report item for a list of plain values of one type. The base class stores the
 * values, and tValueTraits<T> turns each into text while tValueReport drives the order of prefix,
 * title, values and separators. The bodies are templates defined here, so the instantiations at
 * the end supply the code for the types the header declares extern.
 */
#include "tIntrinsicTypeReportable.h"

#include "tValueReport.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tIntrinsicTypeReportable";

// Where generateReport reports a report text that could not grow; i64 has lines of its own.
constexpr tValueReportLines kReportLines = {127, 134, 139, 156};
constexpr tValueReportLines kI64ReportLines = {172, 193, 198, 213};
// Where the constructors report values that could not be stored.
constexpr tErrorLocation kStoreValue = {kFileName, 44};
constexpr tErrorLocation kCopyValues = {kFileName, 52};

}  // namespace

template <class T>
void* tIntrinsicTypeReportable<T>::___classID = nullptr;

template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable(tStatus2&) {}

template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable(const T& value, tStatus2& status)
    : tBase(value, status, kStoreValue) {}

template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable(const std::vector<T>& values, tStatus2& status)
    : tBase(values, status, kCopyValues) {}

template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable(const tIntrinsicTypeReportable& other) : tBase(other) {}

template <class T>
tIntrinsicTypeReportable<T>& tIntrinsicTypeReportable<T>::operator=(const tIntrinsicTypeReportable& other) {
  tBase::operator=(other);
  return *this;
}

template <class T>
tIntrinsicTypeReportable<T>::~tIntrinsicTypeReportable() = default;

// The this-> is required: _values belongs to a base that depends on T, where an unqualified name
// is not looked up.
template <class T>
const std::vector<T>& tIntrinsicTypeReportable<T>::getValues(tStatus2&) const {
  return this->_values.values();
}

template <class T>
void tIntrinsicTypeReportable<T>::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                                 tStatus2& status) const {
  using tTraits = tValueTraits<T>;
  tValueReport report(translator, text, status, kFileName, tTraits::kUsesI64Extension ? kI64ReportLines : kReportLines);
  // The i64 extension is looked up once, after the title.
  const iReportableTranslatorForI64* extension = nullptr;
  // Both callables capture extension by reference, so the value callable sees what the later one
  // stored. Passing the pointer by value would freeze it at null.
  report.render(
      this->_values.size(),
      [&](std::size_t i) { return tTraits::text(translator, extension, this->_values[i], status); },
      [&] {
        // For the other types extension stays null and is still handed to the traits.
        if (tTraits::kUsesI64Extension) extension = report.findI64Extension();
      });
}

#define TOVALU_INSTANTIATE_INTRINSIC(T) template class tIntrinsicTypeReportable<T>;
// The list covers numeric types only, so std::wstring gets its own line below.
TOVALU_FOR_EACH_NUMERIC_VALUE_TYPE(TOVALU_INSTANTIATE_INTRINSIC)
TOVALU_INSTANTIATE_INTRINSIC(std::wstring)
#undef TOVALU_INSTANTIATE_INTRINSIC

}  // namespace nTOVAL100
