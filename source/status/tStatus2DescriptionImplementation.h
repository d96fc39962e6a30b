// The item list behind a tStatus2Description: the report items in order, the flag that remembers
// that the array once failed to grow or to be copied, and a status that records a failed copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/tClass.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iReportableTranslator.h"
#include "iVariantReportable.h"
#include "tCloneableBrokerClass.h"
#include "tErrorLocation.h"
#include "tReportItem.h"
#include "tStatus2.h"

namespace nTOVAL100 {

class TOVALU_API tStatus2DescriptionImplementation
    : public tCloneableBrokerClass<tStatus2DescriptionImplementation, nLUMO100::iCloneableExternalizable> {
 public:
  static void* ___classID;
  // Registered as "nTOVAL100::tStatus2DescriptionImplementation".
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  tStatus2DescriptionImplementation();
  // Default construction followed by assignment.
  tStatus2DescriptionImplementation(const tStatus2DescriptionImplementation& other);
  // Copies the recorded class and the items. A copy of the array that failed gives this object's
  // status -50352; the items' statuses and the other's status are folded into it.
  tStatus2DescriptionImplementation& operator=(const tStatus2DescriptionImplementation& other);
  ~tStatus2DescriptionImplementation() override;

  const tStatus2& getStatus() const { return _status; }
  // Whether the array has ever failed to grow or to be copied.
  bool itemsFailed() const { return _itemsFailed; }

  // The operations of tStatus2Description, once it has checked its implementation and status.
  // Every operation that changes the array reports -50352 while the failure flag is set.
  void appendReportItem(long usageType, const iVariantReportable* reportable, tStatus2& status);
  void insertReportItemAtIndex(unsigned long index, long usageType, const iVariantReportable* reportable,
                               tStatus2& status);
  void replaceReportItemAtIndex(unsigned long index, long usageType, const iVariantReportable* reportable,
                                tStatus2& status);
  void removeReportItemAtIndex(unsigned long index, tStatus2& status);
  void makeEmpty();
  unsigned long getNumberOfReportItems() const { return static_cast<unsigned long>(_items.size()); }
  long getUsageTypeAtIndex(unsigned long index, tStatus2& status) const;
  void getReportableClassNameAtIndex(unsigned long index, std::string& name, tStatus2& status) const;
  const iVariantReportable* getReportablePtrAtIndex(unsigned long index, tStatus2& status) const;
  std::uint32_t findMatchingUsageType(long usageType, unsigned long& index, tStatus2& status,
                                      unsigned long start) const;
  std::uint32_t findMatchingReportable(const nLUMO100::tClass& reportableClass, unsigned long& index, tStatus2& status,
                                       unsigned long start) const;
  std::uint32_t findMatchingReportable(const std::string& className, unsigned long& index, tStatus2& status,
                                       unsigned long start) const;
  bool operator==(const tStatus2DescriptionImplementation& other) const;
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const;

  // The copy step of clone: the assignment; a failed array copy or a failed item copy gives the
  // clone's status the code this object's status then holds.
  void ___assignForClone(const tStatus2DescriptionImplementation& source, long& status);

  // u32 item count, then each item's own stream form.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  // Replaces the items by those of the stream; an item that ends reading (an error or the
  // reader's limit) is dropped with everything after it, the items before it are kept.
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  // Runs a step that grows or copies the array; false, and the failure flag set, when it ran out
  // of memory.
  template <typename tStep>
  bool _growItems(tStep&& step);
  // Appends (or inserts before index) an item built from the arguments; -50352 at line when the
  // array has failed, then the statuses of the items that moved or were added are merged.
  void _addItem(std::size_t index, long usageType, const iVariantReportable* reportable, tStatus2& status,
                const tErrorLocation& location);
  // false, after -88600 at location, when index is not below the count.
  bool _hasIndex(unsigned long index, tStatus2& status, const tErrorLocation& location) const;
  // Reads the count and the items for readExternal.
  void _readItems(nLUMO100::iObjectReader& reader, long& status);
  // Index of the first item at or after start for which matches answers true, through index.
  template <typename tMatch>
  std::uint32_t _find(unsigned long& index, unsigned long start, tMatch&& matches) const;

  std::vector<tReportItem> _items;
  bool _itemsFailed;
  tStatus2 _status;
};

}  // namespace nTOVAL100
