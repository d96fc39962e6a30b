// A string converter of a caller's own: the messages of an imaginary measurement driver, known by
// number. A component names this class in a tStringProxyReportable; the library finds it by its
// registered name, makes an instance whenever the report is rendered and deletes it afterwards.
#pragma once

#include <tovalu/tovalu.h>

#include "tovaluTranslatorExport.h"

namespace tovaluExample {

class TOVALU_TRANSLATOR_API tSampleMessageTable
    : public nTOVAL100::tBrokerClass<tSampleMessageTable, nTOVAL100::iStringIDToWideStringConverter> {
 public:
  static void* ___classID;
  // Registered as "tovaluExample::tSampleMessageTable" while the program runs.
  static const nLUMO100::tClassImplementation ___myClassImplementation;
  static constexpr const char* kName = "tovaluExample::tSampleMessageTable";

  enum tMessage : long { kOverrange = 1, kCableUnplugged = 2, kCalibrationDue = 3 };

  // The message's English text; an unknown number as "message <number>".
  std::wstring convert(long stringID, nTOVAL100::tStatus2& status) const override;
};

}  // namespace tovaluExample
