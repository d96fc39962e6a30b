#include "tJSONStatusDescription.h"

#include <cstring>

#include "containerGrowth.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

void* tJSONStatusDescription::___classID = nullptr;

tJSONStatusDescription::tJSONStatusDescription() = default;

tJSONStatusDescription::tJSONStatusDescription(const char* text, long& status) { setJSON(text, status); }

tJSONStatusDescription::~tJSONStatusDescription() = default;

void tJSONStatusDescription::_reportStorageFailure(long& status) const {
  if (_storageFailed) foldStatus(status, kStatusMemoryNotAvailable);
}

void tJSONStatusDescription::setJSON(const char* text, long& status) {
  // A null text is taken as empty.
  const char* stored = text != nullptr ? text : "";
  _store(stored, std::strlen(stored), status);
}

void tJSONStatusDescription::_store(const char* text, std::size_t length, long& status) {
  if (status < 0) return;
  // A failed assignment leaves the old text as it was.
  if (!growContainer([&] { _text.assign(text, length); })) _storageFailed = true;
  _reportStorageFailure(status);
}

void tJSONStatusDescription::___assignForClone(const tJSONStatusDescription& source, long& status) {
  // Every byte, NUL bytes read from a stream included.
  _store(source._text.data(), source._text.size(), status);
}

void tJSONStatusDescription::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  writer.writeString(_text, status);
}

void tJSONStatusDescription::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  // The reader is asked whatever the status holds. Given a negative status it reads nothing, and
  // the text held stays rather than becoming the empty string it returns; a read that fails keeps
  // it too, and one that ran out of memory marks the storage failed.
  const bool reading = status >= 0;
  std::string text = reader.readString(status);
  if (reading && status >= 0) {
    // The string the reader made becomes the text as it is: nothing is copied, nothing can fail.
    _text.swap(text);
  } else if (reading && status == kStatusMemoryNotAvailable) {
    _storageFailed = true;
  }
  _reportStorageFailure(status);
}

}  // namespace nTOVAL100
