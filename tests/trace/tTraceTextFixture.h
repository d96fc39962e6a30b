// A trace of the test's own that writes into a recording destination, for tests of the text that
// calls append.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tRecordingTraceDestination.h"
#include "trace/tTrace.h"

namespace tovaluTest {

class tTraceTextFixture : public ::testing::Test {
 protected:
  void SetUp() override { trace.setDestination(destination); }

  // A row of a table of calls and the text each writes.
  struct tTextCase {
    const char* name;
    std::function<void(nTOVAL100::tTrace&)> output;
    std::string expected;
  };

  // What one call writes once the line is ended (without the newline of endl).
  std::string written(const std::function<void(nTOVAL100::tTrace&)>& output) {
    destination.writes.clear();
    output(trace);
    trace.endl();
    std::string text = destination.text();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  tRecordingTraceDestination destination;
  nTOVAL100::tTrace trace;
};

}  // namespace tovaluTest
