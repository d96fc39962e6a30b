// Cost of a contract check that holds: the category lookup and the condition, in a table with the
// built-in categories and in one with many created categories.
#include <benchmark/benchmark.h>

#include <string>

#define TVL_COMPONENT_NAME "bench"
#include "assert/tAssertConfiguration.h"
#include "assert/tovaluContracts.h"

namespace {

void BM_RequireHolds(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    TVL_REQUIRE("default", value > 0, "value must be positive");
  }
}
BENCHMARK(BM_RequireHolds);

void BM_CheckOfADisabledKind(benchmark::State& state) {
  int value = 1;
  // "statusWarning" does not evaluate exception checks.
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    TVL_EXCEPTION("statusWarning", value > 0, "value must be positive");
  }
}
BENCHMARK(BM_CheckOfADisabledKind);

void BM_CheckOfAnUnnamedCategory(benchmark::State& state) {
  int value = 1;
  // No configuration named "unnamed": the check evaluates nothing, and said so the first time.
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    TVL_REQUIRE("unnamed", value > 0, "value must be positive");
  }
}
BENCHMARK(BM_CheckOfAnUnnamedCategory);

void BM_LookupAmongCategories(benchmark::State& state) {
  const nTOVAL100::tAssertConfiguration::tHost host = {nullptr, true};
  nTOVAL100::tAssertConfiguration configuration(host);
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += " --category component" + std::to_string(i);
  configuration.configure(text.c_str());
  const std::string name = "component" + std::to_string(state.range(0) / 2);
  nTOVAL100::tAssertConfiguration::tConfigElem switches;
  for (auto _ : state) benchmark::DoNotOptimize(configuration.findCategory(name.c_str(), switches));
}
BENCHMARK(BM_LookupAmongCategories)->Arg(4)->Arg(1000);

}  // namespace
