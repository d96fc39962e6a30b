#include "tJSONStatusDescription.h"

#include <cstring>
#include <string>

#include "../platform/moxMemory.h"
#include "containerGrowth.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

void* tJSONStatusDescription::___classID = nullptr;

tJSONStatusDescription::tJSONStatusDescription() = default;

tJSONStatusDescription::tJSONStatusDescription(const char* text, long& status) { setJSON(text, status); }

tJSONStatusDescription::~tJSONStatusDescription() { _memDelete(_text); }

void tJSONStatusDescription::_store(const char* text, std::size_t length) {
  // length + 1 cannot wrap: length counts bytes that exist.
  auto* copy = static_cast<char*>(_memNewUsingCRT(length + 1, 0, nullptr));
  if (copy == nullptr) {
    _storageFailed = true;
    return;
  }
  if (length > 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  _memDelete(_text);
  _text = copy;
  _length = length;
}

void tJSONStatusDescription::_reportStorageFailure(long& status) const {
  if (_storageFailed) foldStatus(status, kStatusMemoryNotAvailable);
}

void tJSONStatusDescription::setJSON(const char* text, long& status) {
  if (status < 0) return;
  _store(text, std::strlen(text));
  _reportStorageFailure(status);
}

void tJSONStatusDescription::___assignForClone(const tJSONStatusDescription& source, long& status) {
  setJSON(source.getJSON(), status);
}

void tJSONStatusDescription::writeExternal(nLUMO100::iObjectWriter& writer, long& status) const {
  std::string text;
  if (!growContainer([&] { text.assign(getJSON(), _length); })) {
    foldStatus(status, kStatusMemoryNotAvailable);
    return;
  }
  writer.writeString(text, status);
}

void tJSONStatusDescription::readExternal(nLUMO100::iObjectReader& reader, long& status) {
  const std::string text = reader.readString(status);
  _store(text.data(), text.size());
  _reportStorageFailure(status);
}

}  // namespace nTOVAL100
