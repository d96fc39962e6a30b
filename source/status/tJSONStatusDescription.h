// A status description that carries one block of text the caller composed as JSON. The library
// stores, copies, streams and returns the text; it never parses, checks or renders it.
#pragma once

#include <cstddef>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iStatus2Description.h"
#include "tCloneableBrokerClass.h"

namespace nTOVAL100 {

class TOVALU_API tJSONStatusDescription : public tCloneableBrokerClass<tJSONStatusDescription, iStatus2Description> {
 public:
  static void* ___classID;
  // Registered as "nTOVAL100::tJSONStatusDescription".
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // An empty text.
  tJSONStatusDescription();
  // An empty text, then setJSON(text, status).
  tJSONStatusDescription(const char* text, long& status);
  ~tJSONStatusDescription() override;

  tJSONStatusDescription(const tJSONStatusDescription&) = delete;
  tJSONStatusDescription& operator=(const tJSONStatusDescription&) = delete;

  // With a status that is not negative, replaces the text with text (NUL-terminated, not null).
  // Once storing a text has failed for lack of memory, this and every later setJSON and
  // readExternal report -50352 (unless the status is already negative); the text stored before
  // the failure is kept.
  void setJSON(const char* text, long& status);
  // The stored text, valid until the text next changes.
  const char* getJSON() const { return _text != nullptr ? _text : ""; }

  // The copy step of clone: setJSON with the source's text (the recorded class is not copied).
  void ___assignForClone(const tJSONStatusDescription& source, long& status);

  // The text as one narrow string, whatever the status holds.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  // Reads one narrow string and makes it the text, whatever the status holds; then the storage
  // check of setJSON applies.
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  // Replaces the text with length bytes (NUL bytes among them kept); a failed allocation keeps the
  // old text and sets the failure flag.
  void _store(const char* text, std::size_t length);
  void _reportStorageFailure(long& status) const;

  char* _text = nullptr;  // NUL-terminated, from the platform allocator; null: empty
  std::size_t _length = 0;
  bool _storageFailed = false;
};

}  // namespace nTOVAL100
