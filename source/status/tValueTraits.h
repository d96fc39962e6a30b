// What the value reportables need to know about the values they hold: how the translator renders
// a value, how it travels in a stream, when two values are equal and the form in which a value
// is stored.
#pragma once

#include <string>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/lumouTypes.h"
#include "../platform/tGUID.h"
#include "../platform/tSSTimeAbsolute.h"
#include "../tovaluExport.h"
#include "iReportableTranslator.h"
#include "iReportableTranslatorForI64.h"
#include "tStatus2.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

// The numeric and wide-string values of the value reportable templates, by type.
template <class T>
struct tValueTraits;

// Expands M(T) for the value type T of each numeric instance of the value reportable templates.
#define TOVALU_FOR_EACH_NUMERIC_VALUE_TYPE(M) \
  M(nLUMO100::i32) M(nLUMO100::u32) M(nLUMO100::i64) M(nLUMO100::u64) M(nLUMO100::f64)

// What most value types share: a value is stored as given and equal by ==. Only i64 values look
// for the translator's i64 extension.
template <class T>
struct tValueTraitsBase {
  using tValue = T;
  static constexpr bool kUsesI64Extension = false;
  static const T& store(const T& value) { return value; }
  static bool equal(const T& a, const T& b) { return a == b; }
};

template <>
struct tValueTraits<nLUMO100::i32> : tValueTraitsBase<nLUMO100::i32> {
  static std::wstring text(const iReportableTranslator& translator, const iReportableTranslatorForI64*,
                           nLUMO100::i32 value, tStatus2& status) {
    return translator.translateI32(value, status);
  }
  static void write(nLUMO100::iObjectWriter& writer, nLUMO100::i32 value, long& status) {
    writer.writeI32(value, status);
  }
  static nLUMO100::i32 read(nLUMO100::iObjectReader& reader, long& status) { return reader.readI32(status); }
};

template <>
struct tValueTraits<nLUMO100::u32> : tValueTraitsBase<nLUMO100::u32> {
  static std::wstring text(const iReportableTranslator& translator, const iReportableTranslatorForI64*,
                           nLUMO100::u32 value, tStatus2& status) {
    return translator.translateU32(value, status);
  }
  static void write(nLUMO100::iObjectWriter& writer, nLUMO100::u32 value, long& status) {
    writer.writeU32(value, status);
  }
  static nLUMO100::u32 read(nLUMO100::iObjectReader& reader, long& status) { return reader.readU32(status); }
};

// Rendered by the translator's i64 extension when it has one, else by translateI32 of the low 32
// bits read as signed (5 000 000 000 becomes 705 032 704).
template <>
struct tValueTraits<nLUMO100::i64> : tValueTraitsBase<nLUMO100::i64> {
  static constexpr bool kUsesI64Extension = true;
  static std::wstring text(const iReportableTranslator& translator, const iReportableTranslatorForI64* extension,
                           const nLUMO100::i64& value, tStatus2& status) {
    if (extension != nullptr) return extension->translateI64(value, status);
    return translator.translateI32(static_cast<nLUMO100::i32>(static_cast<nLUMO100::u32>(value)), status);
  }
  static void write(nLUMO100::iObjectWriter& writer, nLUMO100::i64 value, long& status) {
    writer.writeI64(value, status);
  }
  static nLUMO100::i64 read(nLUMO100::iObjectReader& reader, long& status) { return reader.readI64(status); }
};

template <>
struct tValueTraits<nLUMO100::u64> : tValueTraitsBase<nLUMO100::u64> {
  static std::wstring text(const iReportableTranslator& translator, const iReportableTranslatorForI64*,
                           const nLUMO100::u64& value, tStatus2& status) {
    return translator.translateU64(value, status);
  }
  static void write(nLUMO100::iObjectWriter& writer, nLUMO100::u64 value, long& status) {
    writer.writeU64(value, status);
  }
  static nLUMO100::u64 read(nLUMO100::iObjectReader& reader, long& status) { return reader.readU64(status); }
};

// IEEE equality: NaN equals nothing, +0 equals -0.
template <>
struct tValueTraits<nLUMO100::f64> : tValueTraitsBase<nLUMO100::f64> {
  static std::wstring text(const iReportableTranslator& translator, const iReportableTranslatorForI64*,
                           nLUMO100::f64 value, tStatus2& status) {
    return translator.translateF64(value, status);
  }
  static void write(nLUMO100::iObjectWriter& writer, nLUMO100::f64 value, long& status) {
    writer.writeF64(value, status);
  }
  static nLUMO100::f64 read(nLUMO100::iObjectReader& reader, long& status) { return reader.readF64(status); }
};

// Equal when of the same length with the same code units.
template <>
struct tValueTraits<std::wstring> : tValueTraitsBase<std::wstring> {
  static std::wstring text(const iReportableTranslator& translator, const iReportableTranslatorForI64*,
                           const std::wstring& value, tStatus2& status) {
    return translator.translateWString(value, status);
  }
  static void write(nLUMO100::iObjectWriter& writer, const std::wstring& value, long& status) {
    writer.writeWString(value, status);
  }
  static std::wstring read(nLUMO100::iObjectReader& reader, long& status) { return reader.readWString(status); }
};

// The 32-bit quantities of the reports (property identifiers, enumerated values, string
// identifiers) are held in a long; like status codes they are 32 bits on every platform, so a
// long beyond that range is stored as its low 32 bits read as signed. They travel as i32.
struct tValue32Traits {
  using tValue = long;
  static long store(long value) { return statusCode32(value); }
  static bool equal(long a, long b) { return a == b; }
  static void write(nLUMO100::iObjectWriter& writer, long value, long& status) {
    writer.writeI32(static_cast<nLUMO100::i32>(value), status);
  }
  static long read(nLUMO100::iObjectReader& reader, long& status) { return reader.readI32(status); }
};

// GUIDs are equal in all four words and write and read themselves (not as broker objects).
struct tGUIDTraits : tValueTraitsBase<nLUMO100::tGUID> {
  static void write(nLUMO100::iObjectWriter& writer, const nLUMO100::tGUID& value, long& status) {
    value.writeExternal(writer, status);
  }
  static nLUMO100::tGUID read(nLUMO100::iObjectReader& reader, long& status) {
    nLUMO100::tGUID value;
    value.readExternal(reader, status);
    return value;
  }
};

// An absolute time is handled by byte offset: equal when both 64-bit halves are (the one at
// offset 8 first), streamed as the four 32-bit words at offsets 12, 8, 4 and 0 in that order.
// Exported: the list template, compiled into its users, calls these.
struct TOVALU_API tTimeAbsoluteTraits {
  using tValue = tSSTimeAbsolute;
  static const tSSTimeAbsolute& store(const tSSTimeAbsolute& value) { return value; }
  static bool equal(const tSSTimeAbsolute& a, const tSSTimeAbsolute& b);
  static void write(nLUMO100::iObjectWriter& writer, const tSSTimeAbsolute& value, long& status);
  static tSSTimeAbsolute read(nLUMO100::iObjectReader& reader, long& status);
};

}  // namespace nTOVAL100
