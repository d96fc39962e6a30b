// The rendering of a value reportable into a caller's report text, in the shape the value
// reportables share: the value prefix and the title, the values with separators between them, and
// for no values the text of the translator's empty-container extension. After every append a text
// that could not grow gives -50352 at the line of that append, which ends the rendering. Each
// reportable states where it departs from the shape by the steps it calls.
#pragma once

#include <cstddef>
#include <string>

#include "../platform/tObject.h"
#include "containerGrowth.h"
#include "iReportableTranslator.h"
#include "reportText.h"
#include "tErrorLocation.h"
#include "tStatus2.h"

namespace nTOVAL100 {

class iReportableTranslatorForI64;

// The translator's extension tInterface, or null when it offers none; asked with status.
template <class tInterface>
const tInterface* findTranslatorExtension(const iReportableTranslator& translator, tStatus2& status) {
  nLUMO100::tObject* offered = translator.getExtension(tInterface::staticGetClass(status.getCodeReference()), status);
  if (offered == nullptr) return nullptr;
  return static_cast<const tInterface*>(offered->___CPPKRLDynamicCast(&tInterface::___classID));
}

// Where a reportable reports a report text that could not grow.
struct tValueReportLines {
  unsigned long prefix;          // appending the value prefix
  unsigned long value;           // appending a value's text
  unsigned long separator;       // appending a value separator
  unsigned long emptyContainer;  // appending the empty-container text
};

class tValueReport {
 public:
  tValueReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status, const char* fileName,
               const tValueReportLines& lines)
      : _translator(translator), _text(text), _status(status), _fileName(fileName), _lines(lines) {}
  tValueReport(const tValueReport&) = delete;
  tValueReport& operator=(const tValueReport&) = delete;

  bool failed() const { return _status.getCode() < 0; }

  // The whole shape: nothing on a negative status, then prefix and title, the values rendered by
  // textOf(index), and the empty-container text when there are none.
  template <class TextOf>
  void render(std::size_t count, TextOf textOf) {
    render(count, textOf, [] {});
  }
  // The same with afterTitle() run between the title and the values.
  template <class TextOf, class AfterTitle>
  void render(std::size_t count, TextOf textOf, AfterTitle afterTitle) {
    if (failed()) return;
    appendPrefixAndTitle();
    afterTitle();
    appendValues(count, textOf);
    if (count == 0) appendEmptyContainerText();
  }

  // Appends the piece makePiece() makes (usually a translator's text); a piece or text that
  // cannot be made for lack of memory gives -50352 at line. True while the status is not
  // negative.
  template <class MakePiece>
  bool append(MakePiece makePiece, unsigned long line) {
    appendReportText(_text, makePiece, _status, tErrorLocation{_fileName, line});
    return !failed();
  }
  // The value prefix, then whatever the translator's title adds.
  void appendPrefixAndTitle() { appendPrefixAndTitle(_lines.prefix); }
  void appendPrefixAndTitle(unsigned long prefixLine);
  // Each value's text, with a separator after every value but the last. A text is appended even
  // when rendering it set an error; the error ends the loop.
  template <class TextOf>
  void appendValues(std::size_t count, TextOf textOf) {
    appendValues(count, textOf, _lines.value, _lines.separator);
  }
  // The same, reported at other lines.
  template <class TextOf>
  void appendValues(std::size_t count, TextOf textOf, unsigned long valueLine, unsigned long separatorLine) {
    for (std::size_t i = 0; i < count && !failed(); ++i) {
      if (!append([&] { return textOf(i); }, valueLine)) return;
      if (i + 1 < count && !appendSeparator(separatorLine)) return;
    }
  }
  // The shape of the property reportables: only values whose text is not empty contribute, and
  // the prefix and title go in front of the first of them. A text that could not be built for
  // lack of memory is reported at buildLine. A value whose rendering set an error contributes
  // nothing and ends the loop. The text already built for the first value is appended even when
  // the prefix or title set an error, which then ends the loop. The separator follows a written
  // value by its position in the list, so it stays at the end when the last value renders empty.
  // No values: the prefix (reported at emptyPrefixLine), the title and the empty-container text,
  // the status tested only before the prefix.
  template <class TextOf>
  void renderNonEmpty(std::size_t count, TextOf textOf, unsigned long buildLine, unsigned long emptyPrefixLine) {
    if (failed()) return;
    if (count == 0) {
      appendPrefixAndTitle(emptyPrefixLine);
      appendEmptyContainerTextWhateverTheStatus(_lines.emptyContainer);
      return;
    }
    bool written = false;
    for (std::size_t i = 0; i < count && !failed(); ++i) {
      std::wstring piece;
      if (!growContainer([&] { piece = textOf(i); })) setMemoryError(buildLine);
      if (failed()) return;
      if (piece.empty()) continue;
      if (!written) {
        written = true;
        appendPrefixAndTitle();
      }
      if (!append([&]() -> const std::wstring& { return piece; }, _lines.value)) return;
      if (i + 1 < count && !appendSeparator(_lines.separator)) return;
    }
  }
  // The text of the translator's empty-container extension, when it offers one and the status is
  // not negative. A translator without it adds nothing and is no error.
  void appendEmptyContainerText() { appendEmptyContainerText(_lines.emptyContainer); }
  void appendEmptyContainerText(unsigned long line) {
    if (!failed()) appendEmptyContainerTextWhateverTheStatus(line);
  }
  // The same without looking at the status first.
  void appendEmptyContainerTextWhateverTheStatus(unsigned long line);

  // The translator's i64 extension, or null. It is looked up on a copy of the status, so a
  // translator without it is no error.
  const iReportableTranslatorForI64* findI64Extension() const;

 private:
  bool appendSeparator(unsigned long line) {
    return append([&] { return _translator.getValueSeparator(_status); }, line);
  }
  void setMemoryError(unsigned long line) { setError(_status, kStatusMemoryNotAvailable, {_fileName, line}); }

  const iReportableTranslator& _translator;
  std::wstring& _text;
  tStatus2& _status;
  const char* _fileName;
  tValueReportLines _lines;
};

}  // namespace nTOVAL100
