// A status description that carries one block of text the caller composed as JSON. The library
// stores, copies, streams and returns the text; it never parses, checks or renders it.
#pragma once

#include <string>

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

  // With a status that is not negative, replaces the text with text (NUL-terminated; null counts as empty).
  // Once storing a text has failed for lack of memory, this and every later setJSON and
  // readExternal report -50352 (unless the status is already negative); the text stored before
  // the failure is kept.
  void setJSON(const char* text, long& status);
  // The stored text, valid until the text next changes.
  const char* getJSON() const { return _text.c_str(); }

  // The copy step of clone: the source's text stored as setJSON stores one, every byte of it (the
  // recorded class is not copied).
  void ___assignForClone(const tJSONStatusDescription& source, long& status);

  // The text as one narrow string, whatever the status holds; needs no memory of its own.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  // Reads one narrow string, whatever the status holds, and makes it the text; with a status
  // negative on entry, or a read that fails, the text stays (a read out of memory marks the
  // storage failed). Then the storage check of setJSON applies.
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  void _reportStorageFailure(long& status) const;
  // Replaces the text by length bytes at text when the status is not negative, then reports a
  // failed storage.
  void _store(const char* text, std::size_t length, long& status);

  std::string _text;  // NUL bytes read from a stream are kept
  bool _storageFailed = false;
};

}  // namespace nTOVAL100
