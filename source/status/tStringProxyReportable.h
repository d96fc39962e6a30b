// Report item for text known only by number: a list of string identifiers and the registered name
// of a lookup class that implements iStringIDToWideStringConverter. The class is found by name,
// made and deleted every time a report is generated; without a name the identifiers are shown as
// numbers. Registered with the broker as "nTOVAL100::tStringProxyReportable". Identifiers are
// 32-bit: a long beyond that range is kept as its low 32 bits read as signed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "tValueListReportable.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

class TOVALU_API tStringProxyReportable : public tValueListReportable<tStringProxyReportable, tValue32Traits> {
  using tBase = tValueListReportable<tStringProxyReportable, tValue32Traits>;

 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // No name, no identifiers.
  tStringProxyReportable() = default;
  // The same; the status is not used.
  explicit tStringProxyReportable(tStatus2& status);
  // The name (copied whatever the status) and the one identifier (not when status is negative).
  // Memory running out gives -50352.
  tStringProxyReportable(long stringID, const std::string& lookupClassName, tStatus2& status);
  // Copies of the identifiers and the name, made whatever the status. Memory running out gives
  // -50352.
  tStringProxyReportable(const std::vector<long>& stringIDs, const std::string& lookupClassName, tStatus2& status);
  // The name and the identifiers; the broker part starts fresh.
  tStringProxyReportable(const tStringProxyReportable& other);
  // The broker part, the name and the identifiers. A copy that fails for lack of memory marks
  // what failed, which the next readExternal reports.
  tStringProxyReportable& operator=(const tStringProxyReportable& other);
  ~tStringProxyReportable() override;

  // The identifiers and the name; the status is not used.
  const std::vector<long>& getStringIDs(tStatus2& status) const;
  const std::string& getLookupClassName(tStatus2& status) const;

  // Appends the value prefix, the title and the identifiers' texts (separated): the converter's
  // text when a lookup class is named, else translateI32 of each. A class that cannot be found or
  // made or that is no converter gives an error (the broker's, else -89000) and no identifier
  // text. No identifiers: the empty-container text.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
  // 1 for a tStringProxyReportable with the same identifiers and the same name (case matters).
  std::uint32_t isEquivalent(const iVariantReportable& other, tStatus2& status) const override;
  // The name as a narrow string, a u32 count, then each identifier as i32.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

  // The copy step of clone: -50352 when the identifiers or the name cannot be copied.
  void ___assignForClone(const tStringProxyReportable& source, long& status);

 private:
  // Replaces the name by a copy of name; false (and the name marked failed) when memory ran out.
  bool assignName(const std::string& name);

  std::string _lookupClassName;
  bool _nameFailed = false;
};

}  // namespace nTOVAL100
