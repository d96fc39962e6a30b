// The structured status description: an ordered list of report items, each a usage type (what a
// value means, in the caller's terms) and a clone of a reportable that holds it. A caller fills
// one, attaches it to a status with tStatus2::setDescription, and renders it later through its
// own iReportableTranslator. It clones and streams as a broker object.
#pragma once

#include <cstdint>
#include <string>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iReportableTranslator.h"
#include "iStatus2Description.h"
#include "iVariantReportable.h"
#include "tCloneableBrokerClass.h"
#include "tErrorLocation.h"
#include "tStatus2.h"

namespace nTOVAL100 {

class tStatus2DescriptionImplementation;

class TOVALU_API tStatus2Description : public tCloneableBrokerClass<tStatus2Description, iStatus2Description> {
 public:
  static void* ___classID;
  // Registered as "nTOVAL100::tStatus2Description".
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // The usage type of the items addNewline makes.
  static constexpr long kNewlineUsageType = 223;

  // An empty description. Without its implementation object (memory was not available) every
  // operation fails with -50150; the second form reports the failed allocation in status.
  tStatus2Description();
  explicit tStatus2Description(tStatus2& status);
  tStatus2Description(const tStatus2Description&) = delete;
  tStatus2Description& operator=(const tStatus2Description&) = delete;
  ~tStatus2Description() override;

  // Every operation below does nothing (and returns its failure value) when status is negative,
  // except getNumberOfReportItems.

  // Appends an item holding a clone of reportable. A clone that fails still appends the item,
  // without reportable, and leaves the failure in status.
  void addReportItem(long usageType, const iVariantReportable& reportable, tStatus2& status);
  // Appends a heading item (a tTitleReportable) with the given usage type.
  void addHeader(long usageType, tStatus2& status);
  // Appends a line break item: usage type 223 and a tWhiteSpaceReportable.
  void addNewline(tStatus2& status);
  // Inserts an item before index; an index at or past the end appends.
  void insertReportItemAtIndex(unsigned long index, long usageType, const iVariantReportable& reportable,
                               tStatus2& status);
  // -88600 for an index not below the count.
  void replaceReportItemAtIndex(unsigned long index, long usageType, const iVariantReportable& reportable,
                                tStatus2& status);
  void removeReportItemAtIndex(unsigned long index, tStatus2& status);
  void makeEmpty(tStatus2& status);

  // The count, whatever status holds (0 without implementation object).
  unsigned long getNumberOfReportItems(tStatus2& status) const;
  // -1 on any failure.
  long getUsageTypeAtIndex(unsigned long index, tStatus2& status) const;
  // The registered name of the item's reportable class; empty for an item without reportable.
  void getReportableClassNameAtIndex(unsigned long index, std::string& name, tStatus2& status) const;
  // The item's own clone, valid until the description next changes; null without one or on failure.
  const iVariantReportable* getReportablePtrAtIndex(unsigned long index, tStatus2& status) const;

  // 1, with index set to the first matching item at or after start, or 0 with index untouched.
  std::uint32_t findMatchingUsageType(long usageType, unsigned long& index, tStatus2& status,
                                      unsigned long start) const;
  // Items whose reportable is of reportableClass (items without reportable never match).
  std::uint32_t findMatchingReportable(const nLUMO100::tClass& reportableClass, unsigned long& index, tStatus2& status,
                                       unsigned long start) const;
  // Items whose reportable class has the registered name className; an item without reportable
  // has the empty name.
  std::uint32_t findMatchingReportable(const std::string& className, unsigned long& index, tStatus2& status,
                                       unsigned long start) const;

  // Same usage types in order and equivalent reportables (or none on both sides).
  bool operator==(const tStatus2Description& other) const;
  bool operator!=(const tStatus2Description& other) const { return !(*this == other); }

  // Appends the report to text (never clears it): for each item with a reportable the
  // translator's usage-type text extended by the reportable, and the item separator between
  // items.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const;

  // The copy step of clone.
  void ___assignForClone(const tStatus2Description& source, long& status);

  // The implementation's stream form: u32 item count, then per item i32 usage type and u32 1 with
  // the reportable as a broker object, or u32 0.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

  // The implementation object (null when it could not be made).
  const tStatus2DescriptionImplementation* getImplementation() const { return _implementation; }

 private:
  // The implementation when the operation may go on: null after -50150 at location when there is
  // none, or when status is negative.
  tStatus2DescriptionImplementation* _ready(tStatus2& status, const tErrorLocation& location) const;

  tStatus2DescriptionImplementation* _implementation;
};

}  // namespace nTOVAL100
