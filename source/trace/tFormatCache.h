// The programs of the putf formats a process uses, kept by the format's address, so that a format
// is read once rather than at every call. Lock-free, a fixed number of entries that are filled
// once and never freed or changed; allocates nothing.
#pragma once

#include <cstddef>

#include "../tovaluExport.h"
#include "tFormatProgram.h"

namespace nTOVAL100 {

class TOVALU_API tFormatCache {
 public:
  // Formats kept at most, and the longest format text kept. A format beyond either, or one whose
  // place in the table is taken, is read at every call as before.
  static constexpr std::size_t kEntries = 64;
  static constexpr std::size_t kTextLimit = 95;

  // The program of format, or null when the format is to be read at the call. A format is found
  // by its address and its text is compared with the text it had when it was kept, so a buffer
  // that is filled with another format at the same address is read anew (and not kept).
  static const tFormatProgram* find(const char* format);
};

}  // namespace nTOVAL100
