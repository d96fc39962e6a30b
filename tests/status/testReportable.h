// A value reportable for the status tests, built on the library's class machinery the way a
// caller's or the library's own value classes are: it holds one i32 and renders it as the value
// prefix, the title hook and the translator's i32 text.
#pragma once

#include "platform/lumou.h"
#include "status/iVariantReportable.h"
#include "status/tCloneableBrokerClass.h"
#include "status/tStatus2.h"

namespace statusTest {

class tNumberReportable : public nTOVAL100::tCloneableBrokerClass<tNumberReportable, nTOVAL100::iVariantReportable> {
 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static const char* const kName;

  // How clone behaves, to drive the failure paths of adding an item.
  // warningClone: the clone leaves the warning kCloneWarning in its status.
  enum class tCloneMode { normal, foreignClone, warningClone };
  static constexpr long kCloneWarning = 9;
  static tCloneMode cloneMode;
  // The warning readExternal leaves in its status after reading the value (0: none), as a
  // caller's reportable may.
  static long readWarning;

  tNumberReportable() = default;
  explicit tNumberReportable(nLUMO100::i32 value) : _value(value) {}
  tNumberReportable(const tNumberReportable& other)
      : nLUMO100::tObject(), tCloneableBrokerClass(), _value(other._value) {}
  tNumberReportable& operator=(const tNumberReportable& other) = default;
  ~tNumberReportable() override;

  nLUMO100::i32 getValue() const { return _value; }

  void generateReport(const nTOVAL100::iReportableTranslator& translator, std::wstring& text,
                      nTOVAL100::tStatus2& status) const override;
  std::uint32_t isEquivalent(const nTOVAL100::iVariantReportable& other, nTOVAL100::tStatus2& status) const override;
  nLUMO100::iCloneable* clone(long& status) const override;
  void writeExternal(nLUMO100::iObjectWriter& writer, long& status) const override;
  void readExternal(nLUMO100::iObjectReader& reader, long& status) override;

 private:
  nLUMO100::i32 _value = 0;
};

}  // namespace statusTest
