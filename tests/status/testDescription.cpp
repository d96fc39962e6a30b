/*
 * Gives the tests two classes of broker object: a description that holds one string and can be
 * rendered, streamed and cloned, and a cloneable object that is no description. Each is tied to a
 * tClassImplementation that joins its name, a make function, destroy and the address of its
 * ___classID. Cloning a note asks that class for an empty instance, finds its type through the
 * class id cast and then assigns the contents. The static cloneMode steers both clone and the cast
 * for all notes at once, so a changed mode stays in force until it is set again.
 */
#include "testDescription.h"

#include <cstring>

#include "platform/moxMemory.h"

namespace statusTest {

// The casts here compare the address of this variable, not the null it holds, so it needs one
// definition per class.
void* tNoteDescription::___classID = nullptr;
const char* const tNoteDescription::kName = "statusTest::tNoteDescription";
tNoteDescription::tCloneMode tNoteDescription::cloneMode = tNoteDescription::tCloneMode::normal;
void* tPlainObject::___classID = nullptr;

namespace {

template <typename T>
tObject* make(long& status) {
  if (status < 0) return nullptr;
  void* block = _memNewUsingCRT(sizeof(T), 0, &status);
  // The global placement form is spelled out because tPlainObject declares its own operator new,
  // which hides it. A failed allocation returns null before any constructor runs.
  return block == nullptr ? nullptr : ::new (block) T;
}

void destroy(tObject* object, long& status) {
  if (status < 0 || object == nullptr) return;
  delete object;
}

const tClassImplementation gNoteClass(tNoteDescription::kName, make<tNoteDescription>, destroy,
                                      &tNoteDescription::___classID);
const tClassImplementation gPlainClass("statusTest::tPlainObject", make<tPlainObject>, destroy,
                                       &tPlainObject::___classID);

}  // namespace

tClass tNoteDescription::staticGetClass(long&) { return tClass(&gNoteClass, 0); }

tNoteDescription::~tNoteDescription() = default;

void tNoteDescription::toString(char* buffer, unsigned long size) const {
  // Size 0 must leave here, since size - 1 below would wrap to a huge length.
  if (buffer == nullptr || size == 0) return;
  // With the note "a note" and size 5, four bytes are copied, "a no", and the terminator goes to
  // index 4.
  const std::size_t length = _note.size() < size - 1 ? _note.size() : size - 1;
  std::memcpy(buffer, _note.data(), length);
  buffer[length] = '\0';
}

iCloneable* tNoteDescription::clone(long& status) const {
  if (status < 0) return nullptr;
  // The caller gets a real iCloneable, but of a class that is no description.
  if (cloneMode == tCloneMode::foreignClone) return tPlainObject().clone(status);
  tObject* object = staticGetClass(status).newInstance(status);
  auto* copy = object == nullptr ? nullptr : static_cast<tNoteDescription*>(object->___CPPKRLDynamicCast(&___classID));
  if (copy == nullptr) return nullptr;
  *copy = *this;
  return copy;
}

void tNoteDescription::writeExternal(iObjectWriter& writer, long& status) const { writer.writeString(_note, status); }

void tNoteDescription::readExternal(iObjectReader& reader, long& status) { _note = reader.readString(status); }

tClass tNoteDescription::getClass(long& status) const {
  tClass recorded = getTObjectClass(status);
  // The class is recorded in the object on the first call without an error; with a negative status
  // the empty record is returned as it is.
  if (recorded.getImplementation() == nullptr && status >= 0) {
    recorded = staticGetClass(status);
    const_cast<tNoteDescription*>(this)->setTObjectClass(recorded, status);
  }
  return recorded;
}

void* tNoteDescription::___CPPKRLDynamicCast(tClassID classID) {
  if (classID == &___classID) return this;
  // This stands before the base cast so that the note denies being cloneable while it still
  // answers to its own class id.
  if (classID == &iCloneable::___classID && cloneMode == tCloneMode::notCloneable) return nullptr;
  return iStatus2Description::___CPPKRLCast(this, classID);
}
const void* tNoteDescription::___CPPKRLDynamicCast(tClassID classID) const {
  return const_cast<tNoteDescription*>(this)->___CPPKRLDynamicCast(classID);
}

tClass tPlainObject::staticGetClass() { return tClass(&gPlainClass, 0); }

iCloneable* tPlainObject::clone(long& status) const {
  tObject* object = staticGetClass().newInstance(status);
  return object == nullptr ? nullptr : static_cast<iCloneable*>(object->___CPPKRLDynamicCast(&iCloneable::___classID));
}

tClass tPlainObject::getClass(long&) const { return staticGetClass(); }

void* tPlainObject::operator new(std::size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void tPlainObject::operator delete(void* block) noexcept { _memDelete(block); }

}  // namespace statusTest
