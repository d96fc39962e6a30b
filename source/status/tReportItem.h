// One entry of a structured status description: a usage type (what the value means, in the
// caller's terms) and the item's own clone of a reportable, plus a status that records what went
// wrong while the item was copied.
#pragma once

#include <string>

#include "../platform/iObjectReader.h"
#include "../platform/iObjectWriter.h"
#include "../platform/tClassImplementation.h"
#include "../tovaluExport.h"
#include "iReportableTranslator.h"
#include "iVariantReportable.h"
#include "tCloneableBrokerClass.h"
#include "tStatus2.h"

namespace nTOVAL100 {

class TOVALU_API tReportItem : public tCloneableBrokerClass<tReportItem, nLUMO100::iCloneableExternalizable> {
 public:
  static void* ___classID;
  // Registered as "nTOVAL100::tReportItem".
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // Usage type -1, no reportable, status 0.
  tReportItem();
  // Holds a clone of reportable (copied through its interface with status). A null reportable
  // gives -89000; a failed clone leaves the item without reportable and the code in status.
  tReportItem(long usageType, const iVariantReportable* reportable, tStatus2& status);
  // Default construction followed by assignment.
  tReportItem(const tReportItem& other);
  // Moving an item (within the description's array) transfers all of it, its status included;
  // the other is left without reportable.
  tReportItem(tReportItem&& other) noexcept;
  // Nothing for self-assignment. The other's status is merged into this item's; when that is
  // negative nothing else changes. Otherwise the recorded class and the usage type are copied and
  // the reportable is replaced by a clone of the other's (a failure stays in this item's status).
  tReportItem& operator=(const tReportItem& other);
  tReportItem& operator=(tReportItem&& other) noexcept;
  ~tReportItem() override;

  long getUsageType() const { return _usageType; }
  // The item's own clone, or null.
  const iVariantReportable* getReportable() const { return _reportable; }
  const tStatus2& getStatus() const { return _status; }

  // Appends the item's piece to text: the translator's text for the usage type, extended by the
  // reportable. An item without reportable appends nothing; nothing when status is negative.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const;
  // The same, building the piece in piece (its contents are replaced), so that a caller rendering
  // many items reuses one buffer.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, std::wstring& piece,
                      tStatus2& status) const;

  // The copy step of clone: this item's status is folded into status before and after the
  // assignment.
  void ___assignForClone(const tReportItem& source, long& status);

  // i32 usage type; u32 1 and the reportable as a broker object, or u32 0 without reportable.
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  // The counterpart of writeExternal. A reportable the reader could not make (-88302) leaves the
  // item without one and status as it was; a read object that is no reportable gives -89000.
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  // Deletes the reportable through the broker (with a status of its own, folded into status).
  void _dropReportable(long& status);

  long _usageType;
  iVariantReportable* _reportable;
  tStatus2 _status;
};

}  // namespace nTOVAL100
