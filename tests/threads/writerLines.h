// The lines the threaded writers trace: writer t's line number i carries a body of its own length,
// so that a cut or mixed line shows, and each is followed by a line the default filter drops.
#pragma once

#include <string>

#include "platform/tSSVersion.h"
#include "trace/tTrace.h"

namespace writerLines {

// The body of writer t's lines.
inline std::string bodyOf(int t) { return std::string(40 + 30 * t, static_cast<char>('a' + t)); }

// The text of writer t's line i after its prefix.
inline std::string textOf(int t, long i) {
  return "T" + std::to_string(t) + " L" + std::to_string(i) + " " + bodyOf(t) + " end";
}

// Writes writer t's line i (body as bodyOf(t) gives it) and a dropped line after it.
inline void write(nTOVAL100::tTrace& trace, int t, long i, const std::string& body) {
  const std::string tag = "T" + std::to_string(t) + " L" + std::to_string(i) + " ";
  trace.putPrefix("stress", tSSVersion(), 10, "stress.cpp", 200, nTOVAL100::tTrace::kTraceLine)
      .put(tag.c_str())
      .put(body.c_str())
      .put(" end")
      .endl();
  trace.putPrefix("drop", tSSVersion(), 11, "stress.cpp", 5, nTOVAL100::tTrace::kTraceLine).put("dropped").endl();
}

}  // namespace writerLines
