// A string converter for the string proxy tests, registered with the broker as
// "reportableTest::tTableConverter". It counts the instances made and deleted and can be told to
// set an error for one identifier.
#pragma once

#include <string>

#include "platform/tClassImplementation.h"
#include "status/iStringIDToWideStringConverter.h"
#include "status/tBrokerClass.h"
#include "status/tStatus2.h"

namespace reportableTest {

class tTableConverter : public nTOVAL100::tBrokerClass<tTableConverter, nTOVAL100::iStringIDToWideStringConverter> {
 public:
  static void* ___classID;
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static constexpr const char* kName = "reportableTest::tTableConverter";

  static unsigned made;
  static unsigned deleted;
  // convert(failingID) sets failure in the status.
  static long failingID;
  static long failure;
  // convert(raisingID) throws tCallerException.
  static long raisingID;

  tTableConverter() { ++made; }
  ~tTableConverter() override { ++deleted; }

  // "text#<id>"
  std::wstring convert(long stringID, nTOVAL100::tStatus2& status) const override;
};

}  // namespace reportableTest
