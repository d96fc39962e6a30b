/*
 * Gives the broker a registered class whose instances can be made, cloned, streamed, cast and
 * deleted. A static registration ties the class name to a factory and a deleter, so a lookup by
 * name, as the object reader does, ends in makeSample. Writing and reading run through the fields
 * in one fixed order, with a nested child last. An object owns its child and releases it through
 * the child's class, not with a plain delete.
 */
#include "sampleObject.h"

#include "platform/moxMemory.h"

namespace lumouTest {

void* tSample::___classID = nullptr;
const char* const tSample::kName = "lumouTest::tSample";

namespace {
const tClassImplementation gSampleClass(tSample::kName, makeSample, deleteSample, &tSample::___classID);
}

tClass tSample::staticGetClass() { return tClass(&gSampleClass, 0); }

tSample::~tSample() { setChild(nullptr); }

void tSample::setChild(tSample* child) {
  if (_child != nullptr) deleteThroughClass(_child);
  _child = child;
}

// Because this operator is noexcept, a null block makes the new expression yield null without
// running the constructor. The null checks after new tSample depend on that.
void* tSample::operator new(std::size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void tSample::operator delete(void* block) noexcept { _memDelete(block); }

iCloneable* tSample::clone(long& status) const {
  if (status < 0) return nullptr;
  tSample* copy = new tSample;
  if (copy == nullptr) {
    status = -50352;
    return nullptr;
  }
  copy->u8Value = u8Value;
  copy->i32Value = i32Value;
  copy->narrow = narrow;
  return copy;
}

void tSample::writeExternal(iObjectWriter& writer, long& status) const {
  writer.writeU8(u8Value, status);
  writer.writeI32(i32Value, status);
  writer.writeU32(u32Value, status);
  writer.writeI64(i64Value, status);
  writer.writeU64(u64Value, status);
  writer.writeF64(f64Value, status);
  writer.writeString(narrow, status);
  writer.writeWString(wide, status);
  // The flag tells the reader whether an object follows. A read that fails gives 0 here, so
  // readExternal then stops without a child.
  writer.writeU32(_child != nullptr ? 1 : 0, status);
  if (_child != nullptr) writer.writeObject(*_child, status);
}

void tSample::readExternal(iObjectReader& reader, long& status) {
  u8Value = reader.readU8(status);
  i32Value = reader.readI32(status);
  u32Value = reader.readU32(status);
  i64Value = reader.readI64(status);
  u64Value = reader.readU64(status);
  f64Value = reader.readF64(status);
  narrow = reader.readString(status);
  wide = reader.readWString(status);
  if (reader.readU32(status) == 0) return;
  iExternalizable* object = reader.readObject(status);
  if (object == nullptr) return;
  // The stream names the class, so the object may be something other than a sample. In that case
  // it is deleted here, since nobody else holds it.
  auto* child = static_cast<tSample*>(object->___CPPKRLDynamicCast(&tSample::___classID));
  if (child == nullptr) {
    deleteThroughClass(object);
    return;
  }
  setChild(child);
}

tClass tSample::getClass(long& status) const {
  tClass recorded = getTObjectClass(status);
  // The recorded class goes first, so that deletion uses the handle the object was made under. A
  // sample made directly with new has none and falls back to the static one.
  return recorded.getImplementation() != nullptr ? recorded : staticGetClass();
}

void* tSample::___CPPKRLDynamicCast(tClassID classID) {
  if (classID == &tSample::___classID) return this;
  return iCloneableExternalizable::___CPPKRLCast(this, classID);
}
const void* tSample::___CPPKRLDynamicCast(tClassID classID) const {
  return const_cast<tSample*>(this)->___CPPKRLDynamicCast(classID);
}

tObject* makeSample(long& status) {
  if (status < 0) return nullptr;
  tSample* sample = new tSample;
  if (sample == nullptr) status = -50352;
  return sample;
}

void deleteSample(tObject* object, long& status) {
  if (status < 0 || object == nullptr) return;
  delete object;
}

tObject* failingFactory(long& status) {
  if (status >= 0) status = -88306;
  return nullptr;
}

void deleteThroughClass(tObject* object) {
  if (object == nullptr) return;
  tObject* part = object->___ORBGetTObject();
  // A fresh status is used because deleteSample does nothing when it is handed an error.
  long status = 0;
  part->getClass(status).deleteInstance(part, status);
}

}  // namespace lumouTest
