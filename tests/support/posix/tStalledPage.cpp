// The stalled page on POSIX: a page closed with mprotect and a SIGSEGV handler that holds the
// faulting thread.
#include "../tStalledPage.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "../tStalledPageState.h"

namespace tovaluTest {

namespace {

struct sigaction gPrevious;
// Stalled pages that live; the handler is installed while there is one.
int gLive = 0;

void onFault(int signal, siginfo_t* info, void* context) {
  const int place = nStalledPage::holding(info->si_addr);
  if (place < 0) {
    // Not ours: the previous handler (or the default action) deals with it.
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
      gPrevious.sa_sigaction(signal, info, context);
    } else {
      ::sigaction(SIGSEGV, &gPrevious, nullptr);
    }
    return;
  }
  nStalledPage::tPage& stalled = nStalledPage::gPages[place];
  stalled.stalled.store(true);
  while (!stalled.resume.load()) ::usleep(1000);
  ::mprotect(stalled.page.load(), stalled.size.load(), PROT_READ | PROT_WRITE);
}

}  // namespace

tStalledPage::tStalledPage(const char* text) {
  _size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* page = ::mmap(nullptr, _size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  _page = page == MAP_FAILED ? nullptr : static_cast<char*>(page);
  if (_page == nullptr) return;
  _place = nStalledPage::take(_page, _size, text);
  if (_place < 0) return;
  if (gLive++ == 0) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &gPrevious);
  }
  ::mprotect(_page, _size, PROT_NONE);
}

tStalledPage::~tStalledPage() {
  if (_page == nullptr) return;
  ::mprotect(_page, _size, PROT_READ | PROT_WRITE);
  if (_place >= 0 && --gLive == 0) ::sigaction(SIGSEGV, &gPrevious, nullptr);
  nStalledPage::give(_place);
  ::munmap(_page, _size);
}

}  // namespace tovaluTest
