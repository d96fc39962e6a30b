// tObject, the broker interfaces and their cast chains, and tGUID.
#include "iCloneable.h"
#include "iCloneableExternalizable.h"
#include "iExternalizable.h"
#include "iObjectReader.h"
#include "iObjectWriter.h"
#include "tGUID.h"
#include "tObject.h"

namespace nLUMO100 {

// A class is identified by the address of its variable, so the null values do not matter to the
// casts below. Each class needs a variable of its own.
void* tObject::___classID = nullptr;
void* iCloneable::___classID = nullptr;
void* iExternalizable::___classID = nullptr;
void* iCloneableExternalizable::___classID = nullptr;
void* tGUID::___classID = nullptr;

// --- tObject ------------------------------------------------------------------------------------

tObject::~tObject() = default;

// Leaves status untouched, so a caller sees an earlier failure unchanged.
tClass tObject::getTObjectClass(long&) const { return _class; }

// A negative status from an earlier step leaves the stored class as it was; zero and positive
// values let the change through.
void tObject::setTObjectClass(const tClass& classValue, long& status) {
  if (status < 0) return;
  _class = classValue;
}

void* tObject::___CPPKRLDynamicCast(tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* tObject::___CPPKRLDynamicCast(tClassID classID) const { return ___CPPKRLCast(this, classID); }
tClass tObject::getClass(long& status) const { return getTObjectClass(status); }
tObject* tObject::___ORBGetTObject() { return this; }
const tObject* tObject::___ORBGetTObject() const { return this; }

// The end of every cast chain in this file: an ID that no class on the way has matched gives null
// here.
void* tObject::___CPPKRLCast(tObject* p, tClassID classID) {
  return (p != nullptr && classID == &tObject::___classID) ? p : nullptr;
}
const void* tObject::___CPPKRLCast(const tObject* p, tClassID classID) {
  return (p != nullptr && classID == &tObject::___classID) ? p : nullptr;
}

// --- iCloneable ---------------------------------------------------------------------------------

void* iCloneable::___CPPKRLDynamicCast(tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iCloneable::___CPPKRLDynamicCast(tClassID classID) const { return ___CPPKRLCast(this, classID); }

// Compares its own ID first, then hands the object on to the base. The result is an untyped
// pointer, so the caller must convert it back to exactly the type whose ID it asked for.
void* iCloneable::___CPPKRLCast(iCloneable* p, tClassID classID) {
  if (p == nullptr) return nullptr;
  if (classID == &iCloneable::___classID) return p;
  return tObject::___CPPKRLCast(static_cast<tObject*>(p), classID);
}
// Drops const only to share the search above, which does not modify the object; the return type
// puts const back.
const void* iCloneable::___CPPKRLCast(const iCloneable* p, tClassID classID) {
  return ___CPPKRLCast(const_cast<iCloneable*>(p), classID);
}

// --- iExternalizable ----------------------------------------------------------------------------

void* iExternalizable::___CPPKRLDynamicCast(tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iExternalizable::___CPPKRLDynamicCast(tClassID classID) const { return ___CPPKRLCast(this, classID); }

// This chain does not include iCloneable, so asking for that ID ends in tObject's cast and gives
// null.
void* iExternalizable::___CPPKRLCast(iExternalizable* p, tClassID classID) {
  if (p == nullptr) return nullptr;
  if (classID == &iExternalizable::___classID) return p;
  return tObject::___CPPKRLCast(static_cast<tObject*>(p), classID);
}
const void* iExternalizable::___CPPKRLCast(const iExternalizable* p, tClassID classID) {
  return ___CPPKRLCast(const_cast<iExternalizable*>(p), classID);
}

// --- iCloneableExternalizable -------------------------------------------------------------------

void* iCloneableExternalizable::___CPPKRLDynamicCast(tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* iCloneableExternalizable::___CPPKRLDynamicCast(tClassID classID) const {
  return ___CPPKRLCast(this, classID);
}

// Both interfaces are tested here instead of through their own casts, so a further base would need
// its own line. The static_cast must come before the conversion to void*: the part for one
// interface can lie at another address than p, and a void* can no longer be adjusted. Asking for
// iExternalizable, for example, fails the first two comparisons and returns the address of that
// part.
void* iCloneableExternalizable::___CPPKRLCast(iCloneableExternalizable* p, tClassID classID) {
  if (p == nullptr) return nullptr;
  if (classID == &iCloneableExternalizable::___classID) return p;
  if (classID == &iCloneable::___classID) return static_cast<iCloneable*>(p);
  if (classID == &iExternalizable::___classID) return static_cast<iExternalizable*>(p);
  return tObject::___CPPKRLCast(static_cast<tObject*>(p), classID);
}
const void* iCloneableExternalizable::___CPPKRLCast(const iCloneableExternalizable* p, tClassID classID) {
  return ___CPPKRLCast(const_cast<iCloneableExternalizable*>(p), classID);
}

// --- streams ------------------------------------------------------------------------------------

iObjectWriter::~iObjectWriter() = default;
iObjectReader::~iObjectReader() = default;

// --- tGUID --------------------------------------------------------------------------------------

tGUID::~tGUID() = default;

bool tGUID::operator==(const tGUID& other) const {
  for (unsigned i = 0; i < kWordCount; ++i) {
    if (_words[i] != other._words[i]) return false;
  }
  return true;
}

// The words go out in index order, which readExternal relies on. Status is not tested between
// words, so every word is handed to the writer even after one has failed.
void tGUID::writeExternal(iObjectWriter& writer, long& status) const {
  for (unsigned i = 0; i < kWordCount; ++i) writer.writeU32(_words[i], status);
}

// Overwrites each word with what readU32 returns, even once status reports a failure. The former
// value is not kept, so callers must check status before using the result.
void tGUID::readExternal(iObjectReader& reader, long& status) {
  for (unsigned i = 0; i < kWordCount; ++i) _words[i] = reader.readU32(status);
}

void* tGUID::___CPPKRLDynamicCast(tClassID classID) { return ___CPPKRLCast(this, classID); }
const void* tGUID::___CPPKRLDynamicCast(tClassID classID) const { return ___CPPKRLCast(this, classID); }

// The chain runs from tGUID through iExternalizable to tObject. A request for tObject's ID fails
// two comparisons and matches in the third function, while iCloneable's ID matches none and gives
// null.
void* tGUID::___CPPKRLCast(tGUID* p, tClassID classID) {
  if (p == nullptr) return nullptr;
  if (classID == &tGUID::___classID) return p;
  return iExternalizable::___CPPKRLCast(static_cast<iExternalizable*>(p), classID);
}
const void* tGUID::___CPPKRLCast(const tGUID* p, tClassID classID) {
  return ___CPPKRLCast(const_cast<tGUID*>(p), classID);
}

}  // namespace nLUMO100
