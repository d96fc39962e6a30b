// Object stream reader of the broker. Every read takes the status and returns the value; a read
// that fails returns zero or an empty value.
#pragma once

#include <string>

#include "lumouExport.h"
#include "lumouTypes.h"

namespace nLUMO100 {

class iExternalizable;

class LUMOU_API iObjectReader {
 public:
  virtual ~iObjectReader();

  virtual std::string readString(long& status) = 0;
  virtual std::wstring readWString(long& status) = 0;
  virtual u8 readU8(long& status) = 0;
  virtual i32 readI32(long& status) = 0;
  virtual u32 readU32(long& status) = 0;
  virtual i64 readI64(long& status) = 0;
  virtual u64 readU64(long& status) = 0;
  virtual f64 readF64(long& status) = 0;
  // Makes an instance of the written object's registered class through the registry and lets it
  // read itself; returns its iExternalizable part (owned by the caller, deleted through its
  // class), or null.
  virtual iExternalizable* readObject(long& status) = 0;
};

}  // namespace nLUMO100
