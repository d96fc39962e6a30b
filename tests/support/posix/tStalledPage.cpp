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

void onFault(int signal, siginfo_t* info, void* context) {
  if (!nStalledPage::holds(info->si_addr)) {
    // Not ours: the previous handler (or the default action) deals with it.
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
      gPrevious.sa_sigaction(signal, info, context);
    } else {
      ::sigaction(SIGSEGV, &gPrevious, nullptr);
    }
    return;
  }
  nStalledPage::gStalled.store(true);
  while (!nStalledPage::gResume.load()) ::usleep(1000);
  ::mprotect(nStalledPage::gPage.load(), nStalledPage::gSize.load(), PROT_READ | PROT_WRITE);
}

}  // namespace

tStalledPage::tStalledPage(const char* text) {
  _size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* page = ::mmap(nullptr, _size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  _page = page == MAP_FAILED ? nullptr : static_cast<char*>(page);
  if (_page == nullptr) return;
  nStalledPage::take(_page, _size, text);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGSEGV, &action, &gPrevious);
  ::mprotect(_page, _size, PROT_NONE);
}

tStalledPage::~tStalledPage() {
  if (_page == nullptr) return;
  ::mprotect(_page, _size, PROT_READ | PROT_WRITE);
  ::sigaction(SIGSEGV, &gPrevious, nullptr);
  nStalledPage::gPage.store(nullptr);
  ::munmap(_page, _size);
}

}  // namespace tovaluTest
