#include "tJSONStatusDescription.h"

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
  if (status < 0) return;
  // A null text is taken as empty; a failed assignment leaves the old text as it was.
  if (!growContainer([&] { _text.assign(text != nullptr ? text : ""); })) _storageFailed = true;
  _reportStorageFailure(status);
}

void tJSONStatusDescription::___assignForClone(const tJSONStatusDescription& source, long& status) {
  setJSON(source.getJSON(), status);
}

void tJSONStatusDescription::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  writer.writeString(_text, status);
}

void tJSONStatusDescription::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  // The string the reader made becomes the text as it is: nothing is copied, nothing can fail.
  _text = reader.readString(status);
  _reportStorageFailure(status);
}

}  // namespace nTOVAL100
