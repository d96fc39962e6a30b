// What the fault handlers of tStalledPage share with the class (one stalled page at a time).
#pragma once

#include <atomic>
#include <cstddef>

namespace tovaluTest {
namespace nStalledPage {

extern std::atomic<char*> gPage;
extern std::atomic<std::size_t> gSize;
extern std::atomic<bool> gStalled;
extern std::atomic<bool> gResume;

// Whether address lies on the stalled page.
inline bool holds(const void* address) {
  const char* const page = gPage.load();
  const char* const a = static_cast<const char*>(address);
  return page != nullptr && a >= page && a < page + gSize.load();
}

}  // namespace nStalledPage
}  // namespace tovaluTest
