// Object stream writer of the broker. Every write takes the value and a status; nothing is
// written when the status is negative.
#pragma once

#include <string>

#include "lumouExport.h"
#include "lumouTypes.h"

namespace nLUMO100 {

class iExternalizable;

class LUMOU_API iObjectWriter {
 public:
  virtual ~iObjectWriter();

  virtual void writeString(const std::string& value, long& status) = 0;
  virtual void writeWString(const std::wstring& value, long& status) = 0;
  virtual void writeU8(u8 value, long& status) = 0;
  virtual void writeI32(i32 value, long& status) = 0;
  virtual void writeU32(u32 value, long& status) = 0;
  virtual void writeI64(i64 value, long& status) = 0;
  virtual void writeU64(u64 value, long& status) = 0;
  virtual void writeF64(f64 value, long& status) = 0;
  // Writes the object so that a reader can make an instance of the same registered class.
  virtual void writeObject(const iExternalizable& object, long& status) = 0;
};

}  // namespace nLUMO100
