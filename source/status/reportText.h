// Appending a piece of report text, the step every generateReport repeats: the piece (usually a
// translator's new string) is made and appended in the one place that learns when memory ran out.
#pragma once

#include <string>

#include "containerGrowth.h"
#include "tErrorLocation.h"
#include "tStatus2.h"
#include "tStatusCodes.h"

namespace nTOVAL100 {

// Appends makePiece() to text; false, with -50352 at location in status (by the acceptance rule),
// when the piece or the longer text could not be made.
template <typename tMakePiece>
bool appendReportText(std::wstring& text, tMakePiece&& makePiece, tStatus2& status, const tErrorLocation& location) {
  if (growContainer([&] { text += makePiece(); })) return true;
  setError(status, kStatusMemoryNotAvailable, location);
  return false;
}

}  // namespace nTOVAL100
