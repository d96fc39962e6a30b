// The trace's option grammar on its own: the records a text reads into and what it finds, with
// the trace untouched until the records are applied.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/internal/tFindingsCollector.h"
#include "support/internal/tOptionTokens.h"
#include "trace/tTraceOptionParser.h"
#include "trace/tTraceOptions.h"
#include "traceTestSupport.h"

using nTOVAL100::tTrace;
using nTOVAL100::tTraceOptions;
using tOption = nTOVAL100::tTraceOptions::tOption;

namespace {

struct tSilentListener final : nTOVAL100::iConfigListener {
  void finding(const char*, const char*) override {}
  void effect(const char*, const char*) override {}
};

// Each case: the records (kind and value) the text reads into, and how many findings it has.
TEST(TraceOptionParser, ReadsRecordsInOrderAndCountsFindingsWithoutTouchingTheTrace) {
  const nTOVAL100::tConfigurable::tHost host = {nullptr, false};
  const struct {
    const char* text;
    std::vector<std::pair<tOption::tKind, std::uint32_t>> records;
    unsigned long findings;
  } cases[] = {
      {"--off --timestamp on --mutex maybe --prefixwidth 12x --bogus",
       {{tOption::kSwitch, 0}, {tOption::kSwitch, 1}, {tOption::kSwitch, 1}, {tOption::kWidth, 12}},
       3},
      // Arguments after an unknown name go to the destination selected before.
      {"--destination mox a --destination nosuch b",
       {{tOption::kDestination, 0}, {tOption::kDestinationArguments, 0}, {tOption::kDestinationArguments, 0}},
       3},
      {"--calibrate 1 2 --mutex-kernel-token 7 --prefixwidth",
       {{tOption::kCalibrate, 0},
        {tOption::kUnreadOverhead, 0},
        {tOption::kUnreadOverhead, 0},
        {tOption::kKernelToken, 0}},
       2},
      {"--compname ==net --verbosity --filter \"&& compname!=x\" --filter",
       {{tOption::kSwitch, 1}, {tOption::kSwitch, 1}, {tOption::kFilter, 0}, {tOption::kFilter, 0}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tTrace t(host);
    const std::string before = traceConfigTest::inquireText(t);
    const nTOVAL100::tTraceFilter* const filter = t.getFilter();
    tSilentListener listener;
    nTOVAL100::tFindingsCollector findings(&listener, "test");
    const nTOVAL100::tOptionTokens tokens(c.text);
    tTraceOptions options;
    nTOVAL100::tTraceOptionParser::parse(tokens.count(), tokens.vector(), filter, findings, options);
    EXPECT_EQ(findings.count(), c.findings);
    ASSERT_EQ(options.count(), c.records.size());
    for (unsigned int i = 0; i < options.count(); ++i) {
      EXPECT_EQ(options[i].kind, c.records[i].first) << i;
      if (options[i].kind == tOption::kSwitch || options[i].kind == tOption::kWidth) {
        EXPECT_EQ(options[i].value, c.records[i].second) << i;
      }
      if (options[i].kind == tOption::kDestinationArguments) {
        EXPECT_EQ(options[i].destination, options[0].destination) << i;
      }
    }
    // Read, not applied: the trace and its published filter are as they were.
    EXPECT_EQ(traceConfigTest::inquireText(t), before);
    EXPECT_EQ(t.getFilter(), filter);
    // Applied as an object only, the records leave what configuring the text leaves on the
    // switches (a fresh trace configured with the text, without its destination).
    options.applyToObjectOnly(t);
    tTrace configured(host);
    configured.configure(c.text);
    EXPECT_EQ(t.isEnabled(), configured.isEnabled());
    EXPECT_EQ(t.getMinPrefixWidth(), configured.getMinPrefixWidth());
    EXPECT_EQ(traceConfigTest::filterText(t), traceConfigTest::filterText(configured));
  }
}

}  // namespace
