// The findings and effects of one configuration run, handed to each grammar by reference: what
// the text asks for that is ignored or read otherwise than written, and what each option does.
// They go to a listener, or the findings are said on the debugger output, one line each.
#pragma once

#include <cstdarg>

#include "tConfigFindings.h"

namespace nTOVAL100 {

class TOVALU_API tFindingsCollector {
 public:
  // A run that reports where this thread's current scope says (tConfigFindings::tListen,
  // tSource and tSilence): for the entry points that are handed no collector.
  tFindingsCollector();
  // A run that reports to listener (null: findings are said on the debugger output, effects are
  // not heard) under source ("configuration" when null); silenced: nothing is reported at all.
  tFindingsCollector(iConfigListener* listener, const char* source, bool silenced = false);

  tFindingsCollector(const tFindingsCollector&) = delete;
  tFindingsCollector& operator=(const tFindingsCollector&) = delete;

  // Reports one finding, formatted like printf.
  void finding(const char* format, ...) TOVALU_FINDING_FORMAT(2, 3);
  // Reports what an option does; only a listener hears it.
  void effect(const char* format, ...) TOVALU_FINDING_FORMAT(2, 3);
  // Reports a message line the configuration writes (only a listener hears it).
  void message(bool failed, const char* format, ...) TOVALU_FINDING_FORMAT(3, 4);
  // Whether effects are heard at all (a grammar builds their texts only then).
  bool effectsWanted() const { return !_silenced && _listener != nullptr; }
  // Findings this run reported so far.
  unsigned long count() const { return _count; }
  // Where the text of the run comes from.
  const char* source() const { return _source; }

  // Reports a finding whose text is already formatted.
  void findingText(const char* text);

  // Sends the findings, effects and messages reported on this thread through tConfigFindings'
  // functions (the parts a grammar calls that are handed no collector) to collector while it
  // lives.
  class TOVALU_API tGather {
   public:
    explicit tGather(tFindingsCollector& collector);
    ~tGather();
    tGather(const tGather&) = delete;
    tGather& operator=(const tGather&) = delete;

   private:
    tFindingsCollector* _previous;
  };

 private:
  friend class tConfigFindings;
  enum class tKind { kFinding, kEffect, kMessage };
  // Formats and hands one report to the listener or the debugger output.
  void _report(tKind kind, bool failed, const char* format, std::va_list arguments) TOVALU_FINDING_FORMAT(4, 0);
  // Hands one report to the run gathering this thread's reports, or to a run of the thread's scope.
  static void _reportOnThread(tKind kind, bool failed, const char* format, std::va_list arguments)
      TOVALU_FINDING_FORMAT(3, 0);

  iConfigListener* _listener;
  const char* _source;
  bool _silenced;
  unsigned long _count = 0;
};

}  // namespace nTOVAL100
