// The caller's side of rendering: a translator turns usage types, values and layout marks into
// wide text. The library implements none; every report goes through one the caller supplies.
#pragma once

#include <string>

#include "../platform/lumouTypes.h"
#include "../platform/tClass.h"
#include "../platform/tGUID.h"
#include "../platform/tObject.h"
#include "../tovaluExport.h"

namespace nTOVAL100 {

class tStatus2;

class TOVALU_API iReportableTranslator {
 public:
  virtual ~iReportableTranslator();
  // An object offering the extension interface of class extension (its tObject part), or null.
  virtual nLUMO100::tObject* getExtension(const nLUMO100::tClass& extension, tStatus2& status) const = 0;
  virtual std::wstring translateF64(nLUMO100::f64 value, tStatus2& status) const = 0;
  virtual std::wstring translateU32(nLUMO100::u32 value, tStatus2& status) const = 0;
  virtual std::wstring translateU64(const nLUMO100::u64& value, tStatus2& status) const = 0;
  virtual std::wstring translateWString(const std::wstring& value, tStatus2& status) const = 0;
  // Also the text of i64 values and string identifiers when no better operation is offered.
  virtual std::wstring translateI32(nLUMO100::i32 value, tStatus2& status) const = 0;
  // Not called by the library.
  virtual std::wstring translateBoolean(bool value, tStatus2& status) const = 0;
  // Between two values of one reportable.
  virtual std::wstring getValueSeparator(tStatus2& status) const = 0;
  // The text that starts every report item.
  virtual std::wstring translateUsageType(long usageType, tStatus2& status) const = 0;
  // Between two report items.
  virtual std::wstring getItemSeparator(tStatus2& status) const = 0;
  // The first text of a value reportable.
  virtual std::wstring getValuePrefix(tStatus2& status) const = 0;
  // Between the bounds of a range.
  virtual std::wstring getRangeSeparator(tStatus2& status) const = 0;
  // Changes the text built so far into a title (after the value prefix; all a title item does).
  virtual void appendTitle(std::wstring& text, tStatus2& status) const = 0;
  virtual std::wstring translateGUID(const nLUMO100::tGUID& value, tStatus2& status) const = 0;
  virtual std::wstring translatePropertyID(long propertyID, tStatus2& status) const = 0;
  virtual std::wstring translateEnumValue(long propertyID, long value, tStatus2& status) const = 0;
};

}  // namespace nTOVAL100
