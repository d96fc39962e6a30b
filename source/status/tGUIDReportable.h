// Report item for a list of GUIDs, each rendered by the translator's translateGUID. Registered
// with the broker as "nTOVAL100::tGUIDReportable".
#pragma once

#include <string>
#include <vector>

#include "../platform/tClassImplementation.h"
#include "../platform/tGUID.h"
#include "../tovaluExport.h"
#include "tValueListReportable.h"
#include "tValueTraits.h"

namespace nTOVAL100 {

class TOVALU_API tGUIDReportable : public tValueListReportable<tGUIDReportable, tGUIDTraits> {
  using tBase = tValueListReportable<tGUIDReportable, tGUIDTraits>;

 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;

  // An empty list.
  tGUIDReportable() = default;
  // An empty list; the status is not changed.
  explicit tGUIDReportable(tStatus2& status);
  // The one GUID; an empty list when status is negative. Memory running out gives -50352.
  tGUIDReportable(const nLUMO100::tGUID& guid, tStatus2& status);
  // A copy of guids, made whatever the status. Memory running out gives -50352.
  tGUIDReportable(const std::vector<nLUMO100::tGUID>& guids, tStatus2& status);
  // The GUIDs; the broker part starts fresh.
  tGUIDReportable(const tGUIDReportable& other);
  // The broker part and the GUIDs. A copy that fails for lack of memory marks the list failed,
  // which the next readExternal reports.
  tGUIDReportable& operator=(const tGUIDReportable& other);
  ~tGUIDReportable() override;

  // The GUIDs; the status is not used.
  const std::vector<nLUMO100::tGUID>& getGUIDs(tStatus2& status) const;

  // Appends the value prefix, the title and the GUIDs' texts (separated), or the empty-container
  // text for no GUIDs. In a stream each GUID writes itself (four u32) after a u32 count.
  void generateReport(const iReportableTranslator& translator, std::wstring& text, tStatus2& status) const override;
};

}  // namespace nTOVAL100
