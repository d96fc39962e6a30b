// Cost of a value reportable on the paths a report takes: rendering a list of 16 u32 values
// through a translator, and cloning the list (as adding it to a description does).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tovalu.h"

namespace {

using nTOVAL100::tStatus2;

// Short fixed texts, so the benchmark measures the reportable rather than number formatting.
class tBenchTranslator : public nTOVAL100::iReportableTranslator {
 public:
  nLUMO100::tObject* getExtension(const nLUMO100::tClass&, tStatus2&) const override { return nullptr; }
  std::wstring translateF64(nLUMO100::f64, tStatus2&) const override { return L"f"; }
  std::wstring translateU32(nLUMO100::u32 value, tStatus2&) const override {
    // One digit per value whatever its size, so 12 gives "2" and the values 0 to 15 each add a
    // single character.
    return std::wstring(1, static_cast<wchar_t>(L'0' + value % 10));
  }
  std::wstring translateU64(const nLUMO100::u64&, tStatus2&) const override { return L"u"; }
  std::wstring translateWString(const std::wstring& value, tStatus2&) const override { return value; }
  std::wstring translateI32(nLUMO100::i32, tStatus2&) const override { return L"i"; }
  std::wstring translateBoolean(bool, tStatus2&) const override { return L"b"; }
  std::wstring getValueSeparator(tStatus2&) const override { return L", "; }
  std::wstring translateUsageType(long, tStatus2&) const override { return L"value: "; }
  std::wstring getItemSeparator(tStatus2&) const override { return L"\n"; }
  std::wstring getValuePrefix(tStatus2&) const override { return L"= "; }
  std::wstring getRangeSeparator(tStatus2&) const override { return L".."; }
  void appendTitle(std::wstring&, tStatus2&) const override {}
  std::wstring translateGUID(const nLUMO100::tGUID&, tStatus2&) const override { return L"g"; }
  std::wstring translatePropertyID(long, tStatus2&) const override { return L"p"; }
  std::wstring translateEnumValue(long, long, tStatus2&) const override { return L"e"; }
};

// Builds the list 0 to 15 that both benchmarks share as input. They call it before their loops, so
// filling the vector and constructing the reportable stay out of the measured time.
nTOVAL100::tIntrinsicTypeReportable<nLUMO100::u32> sixteenValues() {
  tStatus2 status;
  std::vector<nLUMO100::u32> values;
  for (nLUMO100::u32 i = 0; i < 16; ++i) values.push_back(i);
  return nTOVAL100::tIntrinsicTypeReportable<nLUMO100::u32>(values, status);
}

void BM_RenderSixteenU32(benchmark::State& state) {
  const auto reportable = sixteenValues();
  const tBenchTranslator translator;
  std::wstring text;
  for (auto _ : state) {
    // A fresh status for each pass, so a code left by one render cannot influence the next.
    tStatus2 status;
    // The string lives outside the loop and is only emptied here: text from earlier passes does
    // not pile up, and its storage can usually be reused, so later passes measure rendering more
    // than allocation.
    text.clear();
    reportable.generateReport(translator, text, status);
    // Makes the text's address count as used, so the compiler cannot drop the render as having no
    // effect.
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_RenderSixteenU32);

// Each pass makes one clone and destroys it again, so the reported time covers both the copy and
// the deletion.
void BM_CloneSixteenU32(benchmark::State& state) {
  const auto reportable = sixteenValues();
  for (auto _ : state) {
    long status = 0;
    nLUMO100::iCloneable* clone = reportable.clone(status);
    benchmark::DoNotOptimize(clone);
    // The loop owns the clone and must release it on every pass, or memory would grow with the
    // iteration count. Deletion goes through the clone's tObject, not through a plain delete on
    // the iCloneable pointer.
    nTOVAL100::deleteThroughBroker(clone->___ORBGetTObject(), status);
  }
}
BENCHMARK(BM_CloneSixteenU32);

}  // namespace
