#include "tStalledPage.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "tStalledPageState.h"

namespace tovaluTest {
namespace nStalledPage {

tPage gPages[kPages];

int take(char* page, std::size_t size, const char* text) {
  for (int i = 0; i < kPages; ++i) {
    if (gPages[i].page.load() != nullptr) continue;
    std::strncpy(page, text, size - 1);
    gPages[i].stalled.store(false);
    gPages[i].resume.store(false);
    gPages[i].size.store(size);
    gPages[i].page.store(page);
    return i;
  }
  return -1;
}

void give(int place) {
  if (place >= 0) gPages[place].page.store(nullptr);
}

}  // namespace nStalledPage

bool tStalledPage::waitUntilStalled() const {
  if (_place < 0) return false;
  // Bounded by a count of short sleeps: a reader that never comes fails the test, not CI.
  for (int i = 0; i < 10000 && !nStalledPage::gPages[_place].stalled.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return nStalledPage::gPages[_place].stalled.load();
}

void tStalledPage::resume() {
  if (_place >= 0) nStalledPage::gPages[_place].resume.store(true);
}

}  // namespace tovaluTest
