// The line that putPrefix has begun on the calling thread, found once: every put of the chain that
// follows writes through it instead of looking the thread's line up again.
//
//   trace.putPrefix(...).put("value ").put(v).endl();   // one lookup for the whole line
//
// It puts what tTrace::put puts and converts to the trace, so code written against tTrace& keeps
// compiling. Keep it for the one statement that writes the line: it names the calling thread's
// line, so it is not handed to another thread or kept past endl.
#pragma once

#include <type_traits>

#include "../tovaluExport.h"
#include "tPutfFormat.h"

namespace nTOVAL100 {

class tTrace;
class tThreadLine;

class tTraceLine {
 public:
  tTraceLine(tTrace& trace, tThreadLine& line) : _trace(trace), _line(&line) {}

  // Appends what tTrace::put of the same arguments appends.
  template <typename... tValues>
  tTraceLine& put(tValues&&... values);
  // putf and putfUnchecked as on the trace, with the same checks of the format.
#if TOVALU_PUTF_FORMAT_CHECK
  template <typename... tArguments>
  tTraceLine& putf(tPutfFormat<std::type_identity_t<tArguments>...> format, tArguments... arguments) {
    return putfUnchecked(format.text(), arguments...);
  }
#else
  tTraceLine& putf(const char* format, ...) TOVALU_PRINTF_FORMAT(2, 3);
#endif
  template <typename tText, typename... tArguments>
  tTraceLine& putf(nPutfFormatDetail::tLiteralFormat<tText> format, tArguments... arguments) {
    constexpr nPutfFormatDetail::tArgumentFacts kArguments[sizeof...(tArguments) + 1] = {
        nPutfFormatDetail::factsOf<tArguments>()..., {}};
    constexpr bool kChecked = nPutfFormatDetail::check(format.text(), kArguments, sizeof...(tArguments));
    static_cast<void>(kChecked);
    return putfUnchecked(format.text(), arguments...);
  }
  tTraceLine& putfUnchecked(const char* format, ...);
  // Ends the line.
  tTrace& endl();

  // Whether text put now is written (the trace is enabled and the line is not suppressed).
  bool lineIsWritten() const;

  tTrace& trace() const { return _trace; }
  operator tTrace&() const { return _trace; }

 private:
  tTrace& _trace;
  tThreadLine* _line;
};

}  // namespace nTOVAL100
