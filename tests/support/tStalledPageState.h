// What the fault handlers of tStalledPage share with the class: a few stalled pages at a time,
// each holding the threads that read it until it is resumed.
#pragma once

#include <atomic>
#include <cstddef>

namespace tovaluTest {
namespace nStalledPage {

struct tPage {
  std::atomic<char*> page{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> stalled{false};
  std::atomic<bool> resume{false};
};

constexpr int kPages = 4;
extern tPage gPages[kPages];

// Writes text on page and makes it a stalled page, with no thread held yet; the place it takes
// (-1 when every place is taken).
int take(char* page, std::size_t size, const char* text);
// Gives the place back.
void give(int place);

// The place of the stalled page that address lies on, or -1.
inline int holding(const void* address) {
  const char* const a = static_cast<const char*>(address);
  for (int i = 0; i < kPages; ++i) {
    const char* const page = gPages[i].page.load();
    if (page != nullptr && a >= page && a < page + gPages[i].size.load()) return i;
  }
  return -1;
}

}  // namespace nStalledPage
}  // namespace tovaluTest
