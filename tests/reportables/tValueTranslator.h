// A translator for the value reportable tests. Every text names its call ("i32:5", "|" for the
// value separator), so a report shows what was asked in which order; the extensions can be
// switched on one by one, any call can be made to set an error, and chosen property
// identifiers or enumerated values can render empty.
#pragma once

#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "status/iReportableTranslator.h"
#include "status/iReportableTranslatorForEmptyContainers.h"
#include "status/iReportableTranslatorForI64.h"
#include "status/iReportableTranslatorTimeAbsolute.h"
#include "status/tStatus2.h"

namespace reportableTest {

using nTOVAL100::tStatus2;

// What the tests' translator and converter throw for a call they are told to refuse: an
// exception of the caller's own, which the library must hand back as it is.
struct tCallerException {
  std::string kind;
};

class tValueTranslator : public nTOVAL100::iReportableTranslator {
 public:
  tValueTranslator();

  // Which extensions getExtension offers (none by default).
  bool offersEmptyContainers = false;
  bool offersI64 = false;
  bool offersTime = false;
  // The call kinds ("prefix", "title", "sep", "range", "i32", "u32", "i64", "u64", "f64",
  // "wstring", "guid", "property", "enum", "empty", "time", "lookup") that set their code in the
  // status when made, after their text was built.
  std::map<std::string, long> failOn;
  // The value separator's text.
  std::string separator = "|";
  // Property identifiers (translatePropertyID) and enumerated values (translateEnumValue) whose
  // text is empty.
  std::set<long> emptyTexts;
  // The classes getExtension was asked for, by registered name, and the status code each saw
  // (while recordLookups is on).
  bool recordLookups = true;
  mutable std::vector<std::string> lookups;

  nLUMO100::tObject* getExtension(const nLUMO100::tClass& extension, tStatus2& status) const override;
  std::wstring translateF64(nLUMO100::f64 value, tStatus2& status) const override;
  std::wstring translateU32(nLUMO100::u32 value, tStatus2& status) const override;
  std::wstring translateU64(const nLUMO100::u64& value, tStatus2& status) const override;
  std::wstring translateWString(const std::wstring& value, tStatus2& status) const override;
  std::wstring translateI32(nLUMO100::i32 value, tStatus2& status) const override;
  std::wstring translateBoolean(bool value, tStatus2& status) const override;
  std::wstring getValueSeparator(tStatus2& status) const override;
  std::wstring translateUsageType(long usageType, tStatus2& status) const override;
  std::wstring getItemSeparator(tStatus2& status) const override;
  std::wstring getValuePrefix(tStatus2& status) const override;
  std::wstring getRangeSeparator(tStatus2& status) const override;
  void appendTitle(std::wstring& text, tStatus2& status) const override;
  std::wstring translateGUID(const nLUMO100::tGUID& value, tStatus2& status) const override;
  std::wstring translatePropertyID(long propertyID, tStatus2& status) const override;
  std::wstring translateEnumValue(long propertyID, long value, tStatus2& status) const override;

  // The call kinds whose text building lets std::bad_alloc through to the library.
  std::set<std::string> throwingKinds;
  // The call kinds that throw tCallerException instead of answering.
  std::set<std::string> raisingKinds;

  // The text that make() builds for a call of kind, after applying failOn. Memory running out
  // while building it gives an empty text and -50352 from here (unless the kind is one of
  // throwingKinds), so that allocation faults injected by a test stay inside the library's own
  // steps.
  template <class Make>
  std::wstring answer(const char* kind, Make make, tStatus2& status) const {
    if (raisingKinds.count(kind) != 0) throw tCallerException{kind};
    std::wstring text;
    try {
      const std::string narrow = make();
      text.assign(narrow.begin(), narrow.end());
    } catch (const std::bad_alloc&) {
      if (throwingKinds.count(kind) != 0) throw;
      status.setCode(-50352, "test", "tValueTranslator", 2);
      return std::wstring();
    }
    fail(kind, status);
    return text;
  }

 private:
  void fail(const char* kind, tStatus2& status) const;

  struct tEmptyContainers : nTOVAL100::iReportableTranslatorForEmptyContainers {
    explicit tEmptyContainers(const tValueTranslator& owner) : _owner(owner) {}
    unsigned long getExtensionVersion(tStatus2&) const override { return 1; }
    std::wstring translateEmptyContainer(tStatus2& status) const override;
    const tValueTranslator& _owner;
  };
  struct tI64 : nTOVAL100::iReportableTranslatorForI64 {
    explicit tI64(const tValueTranslator& owner) : _owner(owner) {}
    unsigned long getExtensionVersion(tStatus2&) const override { return 1; }
    std::wstring translateI64(const nLUMO100::i64& value, tStatus2& status) const override;
    const tValueTranslator& _owner;
  };
  struct tTime : nTOVAL100::iReportableTranslatorTimeAbsolute {
    explicit tTime(const tValueTranslator& owner) : _owner(owner) {}
    unsigned long getExtensionVersion(tStatus2&) const override { return 1; }
    std::wstring translateTimeAbsolute(const tSSTimeAbsolute& value, tStatus2& status) const override;
    const tValueTranslator& _owner;
  };

  tEmptyContainers _emptyContainers;
  tI64 _i64;
  tTime _time;
};

// The report of reportable r through translator t, starting from an empty text.
template <class R>
std::wstring reportOf(const R& r, const tValueTranslator& t, tStatus2& status) {
  std::wstring text;
  r.generateReport(t, text, status);
  return text;
}

}  // namespace reportableTest
