// A translator, and a string converter, are the caller's code: whatever they throw reaches the
// caller of generateReport as it was thrown, from every call a rendering makes, and nothing the
// rendering made stays behind (the converter instance included).
#include <functional>
#include <string>
#include <vector>

#include "status/tBoundedRangeReportable.h"
#include "status/tEnumPropertyReportable.h"
#include "status/tGUIDReportable.h"
#include "status/tIntrinsicTypeReportable.h"
#include "status/tPropertyIDReportable.h"
#include "status/tSSTimeAbsoluteReportable.h"
#include "status/tStringProxyReportable.h"
#include "tTableConverter.h"
#include "tValueTranslator.h"
#include "valueTestSupport.h"

namespace reportableTest {
namespace {

using namespace nTOVAL100;

// Renders one reportable, made on the spot, through translator into text.
using tRender = std::function<void(const tValueTranslator& translator, std::wstring& text, tStatus2& status)>;

template <class R, class... tArguments>
tRender rendering(tArguments... arguments) {
  return [=](const tValueTranslator& translator, std::wstring& text, tStatus2& status) {
    tStatus2 made;
    const R reportable(arguments..., made);
    reportable.generateReport(translator, text, status);
  };
}

TEST_F(tValueTest, WhatTheTranslatorOrConverterThrowsReachesTheCallerUnchanged) {
  const struct {
    const char* what;
    tRender render;
    std::vector<const char*> kinds;  // the calls the rendering makes, each refused in turn
  } cases[] = {
      {"i32 list",
       rendering<tIntrinsicTypeReportable<nLUMO100::i32>>(std::vector<nLUMO100::i32>{1, 2}),
       {"prefix", "title", "i32", "sep"}},
      {"empty list",
       rendering<tIntrinsicTypeReportable<nLUMO100::i32>>(std::vector<nLUMO100::i32>{}),
       {"prefix", "title", "lookup", "empty"}},
      {"i64 list",
       rendering<tIntrinsicTypeReportable<nLUMO100::i64>>(std::vector<nLUMO100::i64>{1, 2}),
       {"prefix", "title", "lookup", "i64", "sep"}},
      {"bounded range", rendering<tBoundedRangeReportable<nLUMO100::i32>>(1, 9), {"prefix", "title", "i32", "range"}},
      {"property identifiers",
       rendering<tPropertyIDReportable>(std::vector<long>{7, 9}),
       {"property", "prefix", "title", "sep"}},
      {"no property identifiers",
       rendering<tPropertyIDReportable>(std::vector<long>{}),
       {"prefix", "title", "lookup", "empty"}},
      {"enum values",
       rendering<tEnumPropertyReportable>(3L, std::vector<long>{4, 5}),
       {"enum", "prefix", "title", "sep"}},
      {"string identifiers as numbers",
       rendering<tStringProxyReportable>(std::vector<long>{3, 4}, std::string()),
       {"prefix", "title", "i32", "sep"}},
      {"string identifiers through a converter",
       rendering<tStringProxyReportable>(std::vector<long>{3, 4}, std::string(tTableConverter::kName)),
       {"prefix", "title", "convert", "sep"}},
      {"GUIDs", rendering<tGUIDReportable>(std::vector<nLUMO100::tGUID>(2)), {"prefix", "title", "guid", "sep"}},
      {"times",
       rendering<tSSTimeAbsoluteReportable>(std::vector<tSSTimeAbsolute>(2)),
       {"prefix", "title", "lookup", "time", "sep"}},
  };
  for (const auto& c : cases) {
    for (const std::string kind : c.kinds) {
      SCOPED_TRACE(std::string(c.what) + ", " + kind);
      tValueTranslator translator;
      translator.offersEmptyContainers = translator.offersI64 = translator.offersTime = true;
      translator.raisingKinds = {kind};
      tTableConverter::made = tTableConverter::deleted = 0;
      // The converter refuses the second identifier, after the first one's text was appended.
      tTableConverter::raisingID = kind == "convert" ? 4 : -1;
      const long blocks = moxuTesting::liveBlockCount();
      std::wstring text;
      tStatus2 status;
      std::string caught;
      try {
        c.render(translator, text, status);
      } catch (const tCallerException& exception) {
        caught = exception.kind;
      }
      EXPECT_EQ(caught, kind);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(tTableConverter::deleted, tTableConverter::made);
      EXPECT_EQ(moxuTesting::liveBlockCount(), blocks);
    }
  }
  tTableConverter::raisingID = -1;
}

}  // namespace
}  // namespace reportableTest
