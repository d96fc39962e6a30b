// What configuration text asked for that the grammar ignores or reads otherwise than it is
// written: the thread's scope of configuration runs (where findings go) and the functions that
// report into it for the parts that are handed no tFindingsCollector. The findings go, one line
// each, to the debugger output, or to a listener (the check command, tests) that also hears what
// each option does.
#pragma once

#include "../../tovaluExport.h"

#if defined(__GNUC__)
#  define TOVALU_FINDING_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#  define TOVALU_FINDING_FORMAT(f, a)
#endif

namespace nTOVAL100 {

class tFindingsCollector;

// Hears the findings and effects of the configuration runs of one thread.
class TOVALU_API iConfigListener {
 public:
  virtual ~iConfigListener();
  // Something the text asks for that is ignored or not taken as written. source names where the
  // text came from.
  virtual void finding(const char* source, const char* text) = 0;
  // What one option does.
  virtual void effect(const char* source, const char* text) = 0;
  // A message the configuration wrote as a trace line (a destination switch and its failure);
  // failed: what the message says could not be done. Not heard by default.
  virtual void message(const char* source, const char* text, bool failed);
};

class TOVALU_API tConfigFindings {
 public:
  // Longest finding or effect text; longer ones are cut.
  static constexpr unsigned int kMaxText = 480;
  // Longest piece of a token quoted in a text; longer tokens are shown cut, with "...".
  static constexpr unsigned int kMaxQuoted = 96;

  // Names where the configuration text applied on this thread comes from, while it lives. A
  // name given with keepOuter yields to the name of a scope around it (a popped text that a
  // handle's call applies comes from that handle).
  class TOVALU_API tSource {
   public:
    explicit tSource(const char* name, bool keepOuter = false);
    ~tSource();
    tSource(const tSource&) = delete;
    tSource& operator=(const tSource&) = delete;

   private:
    const char* _previous;
  };

  // Sends this thread's findings and effects to listener while it lives, instead of saying the
  // findings on the debugger output.
  class TOVALU_API tListen {
   public:
    explicit tListen(iConfigListener& listener);
    ~tListen();
    tListen(const tListen&) = delete;
    tListen& operator=(const tListen&) = delete;

   private:
    iConfigListener* _previous;
  };

  // Keeps this thread's findings unsaid while it lives (the kernel twin's own instances: their
  // text was said where it was given).
  class TOVALU_API tSilence {
   public:
    explicit tSilence(bool on = true);
    ~tSilence();
    tSilence(const tSilence&) = delete;
    tSilence& operator=(const tSilence&) = delete;

   private:
    bool _on;
  };

  // Reports one finding, formatted like printf.
  static void finding(const char* format, ...) TOVALU_FINDING_FORMAT(1, 2);
  // Reports what an option does; only a listener hears it.
  static void effect(const char* format, ...) TOVALU_FINDING_FORMAT(1, 2);
  // Reports a message line the configuration writes (only a listener hears it; the line itself
  // goes where the configuration writes it).
  static void message(bool failed, const char* format, ...) TOVALU_FINDING_FORMAT(2, 3);
  // Whether effects are heard at all (a parser builds their texts only then).
  static bool effectsWanted();
  // Findings reported on this thread so far (a parser compares counts to learn whether a step of
  // its own found anything).
  static unsigned long count();

  // A token in double quotes for a finding's text, cut to kMaxQuoted characters with "...".
  class TOVALU_API tQuoted {
   public:
    explicit tQuoted(const char* token);
    tQuoted(const char* text, unsigned int length);
    const char* text() const { return _buffer; }

   private:
    char _buffer[kMaxQuoted + 6];
  };

  // A piece of text as it stands, without quotes added, cut to kMaxQuoted characters with "...".
  class TOVALU_API tShown {
   public:
    explicit tShown(const char* text);
    const char* text() const { return _buffer; }

   private:
    char _buffer[kMaxQuoted + 4];
  };

 private:
  friend class tFindingsCollector;
  // What this thread's scope says: where its findings go, and how many it reported.
  struct tThreadScope {
    const char* source = nullptr;
    iConfigListener* listener = nullptr;
    tFindingsCollector* collector = nullptr;  // a run gathering the thread's reports (tGather)
    unsigned int silenced = 0;
    unsigned long count = 0;
  };
  static tThreadScope& _scope();
};

}  // namespace nTOVAL100
