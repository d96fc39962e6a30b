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

// Writes text on page and makes it the stalled page, with no thread held yet.
void take(char* page, std::size_t size, const char* text);

// Whether address lies on the stalled page.
inline bool holds(const void* address) {
  const char* const page = gPage.load();
  const char* const a = static_cast<const char*>(address);
  return page != nullptr && a >= page && a < page + gSize.load();
}

}  // namespace nStalledPage
}  // namespace tovaluTest
