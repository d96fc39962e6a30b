#include "tStalledPage.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "tStalledPageState.h"

namespace tovaluTest {
namespace nStalledPage {

std::atomic<char*> gPage{nullptr};
std::atomic<std::size_t> gSize{0};
std::atomic<bool> gStalled{false};
std::atomic<bool> gResume{false};

void take(char* page, std::size_t size, const char* text) {
  std::strncpy(page, text, size - 1);
  gStalled.store(false);
  gResume.store(false);
  gSize.store(size);
  gPage.store(page);
}

}  // namespace nStalledPage

bool tStalledPage::waitUntilStalled() const {
  // Bounded by a count of short sleeps: a reader that never comes fails the test, not CI.
  for (int i = 0; i < 10000 && !nStalledPage::gStalled.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return nStalledPage::gStalled.load();
}

void tStalledPage::resume() { nStalledPage::gResume.store(true); }

}  // namespace tovaluTest
