// A broker class for the broker's own tests: one field of every stream type and an optional
// nested child of the same class.
#pragma once

#include <string>

#include "platform/lumou.h"

namespace lumouTest {

using namespace nLUMO100;

class tSample : public iCloneableExternalizable {
 public:
  static void* ___classID;
  static const char* const kName;
  static tClass staticGetClass();

  tSample() = default;
  tSample(const tSample&) = delete;
  tSample& operator=(const tSample&) = delete;
  ~tSample() override;

  iCloneable* clone(long& status) const override;
  void writeExternal(iObjectWriter& writer, long& status) const override;
  void readExternal(iObjectReader& reader, long& status) override;
  tClass getClass(long& status) const override;
  void* ___CPPKRLDynamicCast(tClassID classID) override;
  const void* ___CPPKRLDynamicCast(tClassID classID) const override;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  // Adopts child (deleted with this object).
  void setChild(tSample* child);
  const tSample* getChild() const { return _child; }

  u8 u8Value = 0;
  i32 i32Value = 0;
  u32 u32Value = 0;
  i64 i64Value = 0;
  u64 u64Value = 0;
  f64 f64Value = 0;
  std::string narrow;
  std::wstring wide;

 private:
  tSample* _child = nullptr;
};

// Factory and deleter of the sample class, and a factory that always fails.
tObject* makeSample(long& status);
void deleteSample(tObject* object, long& status);
tObject* failingFactory(long& status);

// Deletes a broker object through its class.
void deleteThroughClass(tObject* object);

}  // namespace lumouTest
