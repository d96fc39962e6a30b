/*
 * Compares, streams and renders absolute times, treating a time as 16 raw bytes reached through
 * offset tables. The traits supply equality and the stream form for the value-list base, which
 * also does the storing and copying. Rendering looks up the translator's time extension on each
 * call and passes its texts to the shared value report.
 */
#include "tSSTimeAbsoluteReportable.h"

#include <cstdint>
#include <cstring>

#include "iReportableTranslatorTimeAbsolute.h"
#include "tValueReport.h"

namespace nTOVAL100 {

namespace {

constexpr const char* kFileName = "source/status/tSSTimeAbsoluteReportable";

constexpr tErrorLocation kStoreTime = {kFileName, 58};
constexpr tErrorLocation kCopyTimes = {kFileName, 70};
constexpr tValueReportLines kReportLines = {121, 128, 133, 151};

// The byte offsets of the 32-bit words of a time in stream order, and of its 64-bit halves in
// the order they are compared.
constexpr std::size_t kWordOffsets[] = {12, 8, 4, 0};
constexpr std::size_t kHalfOffsets[] = {8, 0};

// Copying the bytes avoids any demand on the alignment or members of the time type. The offset
// plus the word size must stay within the 16 bytes: 12 + 4 and 8 + 8 both end exactly there.
template <class tWord>
tWord wordAt(const tSSTimeAbsolute& time, std::size_t offset) {
  tWord word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(&time) + offset, sizeof word);
  return word;
}

}  // namespace

bool tTimeAbsoluteTraits::equal(const tSSTimeAbsolute& a, const tSSTimeAbsolute& b) {
  for (std::size_t offset : kHalfOffsets) {
    if (wordAt<std::uint64_t>(a, offset) != wordAt<std::uint64_t>(b, offset)) return false;
  }
  return true;
}

void tTimeAbsoluteTraits::write(nLUMO100::iObjectWriter& writer, const tSSTimeAbsolute& value, long& status) {
  // Shares its offset table with read, so the two stay in step; reordering the table would make
  // streams already written read back with their words swapped.
  for (std::size_t offset : kWordOffsets) writer.writeU32(wordAt<nLUMO100::u32>(value, offset), status);
}

tSSTimeAbsolute tTimeAbsoluteTraits::read(nLUMO100::iObjectReader& reader, long& status) {
  tSSTimeAbsolute value;
  for (std::size_t offset : kWordOffsets) {
    // The loop does not stop on a failure, so the caller must judge the time by status and not by
    // its value.
    const nLUMO100::u32 word = reader.readU32(status);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + offset, &word, sizeof word);
  }
  return value;
}

void* tSSTimeAbsoluteReportable::___classID = nullptr;

tSSTimeAbsoluteReportable::tSSTimeAbsoluteReportable(tStatus2&) {}

tSSTimeAbsoluteReportable::tSSTimeAbsoluteReportable(const tSSTimeAbsolute& time, tStatus2& status)
    : tBase(time, status, kStoreTime) {}

tSSTimeAbsoluteReportable::tSSTimeAbsoluteReportable(const std::vector<tSSTimeAbsolute>& times, tStatus2& status)
    : tBase(times, status, kCopyTimes) {}

tSSTimeAbsoluteReportable::tSSTimeAbsoluteReportable(const tSSTimeAbsoluteReportable& other) : tBase(other) {}

tSSTimeAbsoluteReportable& tSSTimeAbsoluteReportable::operator=(const tSSTimeAbsoluteReportable& other) {
  tBase::operator=(other);
  return *this;
}

tSSTimeAbsoluteReportable::~tSSTimeAbsoluteReportable() = default;

const std::vector<tSSTimeAbsolute>& tSSTimeAbsoluteReportable::getAbsoluteTimes(tStatus2&) const {
  return _values.values();
}

void tSSTimeAbsoluteReportable::generateReport(const iReportableTranslator& translator, std::wstring& text,
                                               tStatus2& status) const {
  tValueReport report(translator, text, status, kFileName, kReportLines);
  if (report.failed()) return;
  // Only the extension can render a time; without it neither prefix nor title.
  if (const auto* extension = findTranslatorExtension<iReportableTranslatorTimeAbsolute>(translator, status)) {
    // This runs for an empty list too, which then shows prefix and title followed by the
    // empty-container text.
    report.appendPrefixAndTitle();
    report.appendValues(_values.size(),
                        [&](std::size_t i) { return extension->translateTimeAbsolute(_values[i], status); });
  }
  // Kept outside the branch so that an empty list is reported even when the translator lacks the
  // extension; two times would add nothing there.
  if (_values.empty()) report.appendEmptyContainerText();
}

}  // namespace nTOVAL100
