// The lines a thread keeps unfinished on several traces at once: a line that goes out of use
// (finished, or its trace destroyed) frees its place for the next trace, and when every place
// holds an unfinished line, the one given up moves on, never onto a line just begun.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "moxuTesting.h"
#include "tRecordingTraceDestination.h"
#include "trace/tThreadLine.h"
#include "trace/tTrace.h"

using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

constexpr unsigned int kKept = nTOVAL100::tThreadLine::kSlots;

// Traces of one test, each with a destination of its own, used on a fresh thread (whose lines
// start out free).
class tTraces {
 public:
  explicit tTraces(unsigned int count) : _destinations(count) {
    for (unsigned int i = 0; i < count; ++i) {
      _traces.emplace_back(new tTrace);
      _traces[i]->setDestination(_destinations[i]);
      _destinations[i].writes.clear();
    }
  }
  tTrace& operator[](unsigned int i) { return *_traces[i]; }
  void destroy(unsigned int i) { _traces[i].reset(); }
  // What trace i's destination received, as one text.
  std::string written(unsigned int i) const {
    std::string text;
    for (const std::string& piece : _destinations[i].writes) text += piece;
    return text;
  }

 private:
  // The traces go first, before their destinations.
  std::vector<tRecordingTraceDestination> _destinations;
  std::vector<std::unique_ptr<tTrace>> _traces;
};

void onFreshThread(const std::function<void()>& step) {
  moxuTesting::captureDebugOutput(true);
  std::thread(step).join();
  moxuTesting::takeDebugOutput();
  moxuTesting::captureDebugOutput(false);
}

std::string lineOf(unsigned int i) { return "line " + std::to_string(i) + "\n"; }

TEST(ThreadLineSlots, TheLineGivenUpMovesOnAndNeverOntoALineJustBegun) {
  constexpr unsigned int kTraces = kKept + 2;
  std::vector<std::string> written(kTraces);
  onFreshThread([&] {
    tTraces traces(kTraces);
    for (unsigned int i = 0; i < kTraces; ++i) traces[i].put("line ").put(i);
    // The two beyond what a thread keeps took the places of the two lines begun first; the
    // survivors end first, so that the lines given up take free places when they end.
    for (unsigned int i = kTraces; i-- > 0;) traces[i].endl();
    for (unsigned int i = 0; i < kTraces; ++i) written[i] = traces.written(i);
  });
  EXPECT_EQ(written[0], "\n");
  EXPECT_EQ(written[1], "\n");
  for (unsigned int i = 2; i < kTraces; ++i) EXPECT_EQ(written[i], lineOf(i)) << i;
}

TEST(ThreadLineSlots, APlaceOutOfUseServesTheNextTraceBeforeAnyLineIsGivenUp) {
  const struct {
    const char* how;
    // Takes trace 1's line out of use; nothing is expected of trace 1 afterwards.
    void (*outOfUse)(tTraces& traces);
  } cases[] = {
      {"a finished line", [](tTraces& traces) { traces[1].endl(); }},
      {"a line the filter rejected, its trace destroyed",
       [](tTraces& traces) {
         traces[1].putPrefix("c", tSSVersion(), 1, "f.cpp", 1, tTrace::kTraceLine);
         ASSERT_TRUE(traces[1].lineIsSuppressed());
         traces.destroy(1);
       }},
      {"an unfinished line, its trace destroyed", [](tTraces& traces) { traces.destroy(1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    constexpr unsigned int kTraces = kKept + 1;
    std::vector<std::string> written(kTraces);
    onFreshThread([&] {
      tTraces traces(kTraces);
      for (unsigned int i = 0; i < kKept; ++i) {
        if (i != 1) traces[i].put("line ").put(i);
      }
      traces[1].put("line ");
      c.outOfUse(traces);
      traces[kKept].put("line ").put(kKept);
      for (unsigned int i = 0; i < kTraces; ++i) {
        if (i == 1) continue;
        traces[i].endl();
        written[i] = traces.written(i);
      }
    });
    for (unsigned int i = 0; i < kTraces; ++i) {
      if (i == 1) continue;
      EXPECT_EQ(written[i], lineOf(i)) << i;
    }
  }
}

}  // namespace
