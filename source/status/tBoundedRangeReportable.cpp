/*
 * Implements a report item that holds a lower and an upper bound of one numeric type. To report,
 * it wraps the caller's text and status in a tValueReport, which adds prefix and title, then turns
 * each bound into text through tValueTraits<T> and puts the translator's separator between them.
 * Comparison and streaming use the same traits, lower bound first. The template bodies are defined
 * here, so other sources depend on the explicit instantiations at the end.
 */
#include "tBoundedRangeReportable.h"

#include "reportableEquivalence.h"
#include "tValueReport.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tBoundedRangeReportable";

// Where generateReport reports a report text that could not grow: the prefix, the lower bound,
// the range separator and the upper bound; i64 has lines of its own.
struct tRangeLines {
  tValueReportLines report;  // the value line is the lower bound's, the separator the range's
  unsigned long upper;
};
constexpr tRangeLines kRangeLines = {{100, 106, 112, 0}, 118};
constexpr tRangeLines kI64RangeLines = {{130, 150, 156, 0}, 169};

}  // namespace

template <class T>
void* tBoundedRangeReportable<T>::___classID = nullptr;

template <class T>
tBoundedRangeReportable<T>::tBoundedRangeReportable(const T& lower, const T& upper, tStatus2&)
    : _lower(lower), _upper(upper) {}

// Naming the base's default constructor keeps the broker part of other out of the new object; a
// defaulted copy constructor would copy it.
template <class T>
tBoundedRangeReportable<T>::tBoundedRangeReportable(const tBoundedRangeReportable& other)
    : tCloneableBrokerClass<tBoundedRangeReportable<T>, iVariantReportable>(),
      _lower(other._lower),
      _upper(other._upper) {}

// clone ends here too, through the inherited ___assignForClone, so a new member must be copied
// here as well as in the copy constructor.
template <class T>
tBoundedRangeReportable<T>& tBoundedRangeReportable<T>::operator=(const tBoundedRangeReportable& other) {
  if (this == &other) return *this;
  nLUMO100::tObject::operator=(other);
  _lower = other._lower;
  _upper = other._upper;
  return *this;
}

template <class T>
tBoundedRangeReportable<T>::~tBoundedRangeReportable() = default;

template <class T>
const T& tBoundedRangeReportable<T>::getLowerBound(tStatus2&) const {
  return _lower;
}

template <class T>
const T& tBoundedRangeReportable<T>::getUpperBound(tStatus2&) const {
  return _upper;
}

template <class T>
void tBoundedRangeReportable<T>::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                                tStatus2& status) const {
  using tTraits = tValueTraits<T>;
  const tRangeLines& lines = tTraits::kUsesI64Extension ? kI64RangeLines : kRangeLines;
  tValueReport report(translator, text, status, kFileName, lines.report);
  // Unlike the value lists, a range always shows its prefix and title.
  report.appendPrefixAndTitle();
  const iReportableTranslatorForI64* extension = tTraits::kUsesI64Extension ? report.findI64Extension() : nullptr;
  // Prefix and title are already in the text when this stops the report.
  if (report.failed()) return;
  if (!report.append([&] { return tTraits::text(translator, extension, _lower, status); }, lines.report.value)) {
    return;
  }
  if (!report.append([&] { return translator.getRangeSeparator(status); }, lines.report.separator)) return;
  report.append([&] { return tTraits::text(translator, extension, _upper, status); }, lines.upper);
}

// Bounds are compared position by position: 1 to 5 and 5 to 1 are not equivalent.
template <class T>
std::uint32_t tBoundedRangeReportable<T>::isEquivalent(const iVariantReportable& other, tStatus2& status) const {
  const tBoundedRangeReportable* peer = equivalentPeer(*this, other, status);
  if (peer == nullptr) return 0;
  return tValueTraits<T>::equal(_lower, peer->_lower) && tValueTraits<T>::equal(_upper, peer->_upper) ? 1 : 0;
}

template <class T>
void tBoundedRangeReportable<T>::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  tValueTraits<T>::write(writer, _lower, status);
  tValueTraits<T>::write(writer, _upper, status);
}

template <class T>
void tBoundedRangeReportable<T>::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  // A negative status on entry leaves both bounds as they were. The reads must keep the order
  // writeExternal uses.
  if (status < 0) return;
  _lower = tValueTraits<T>::read(reader, status);
  _upper = tValueTraits<T>::read(reader, status);
}

#define TOVALU_INSTANTIATE_RANGE(T) template class tBoundedRangeReportable<T>;
// Also emits each instance's ___classID.
TOVALU_FOR_EACH_NUMERIC_VALUE_TYPE(TOVALU_INSTANTIATE_RANGE)
#undef TOVALU_INSTANTIATE_RANGE

}  // namespace nTOVAL100
