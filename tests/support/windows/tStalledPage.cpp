// The stalled page on Windows: a page closed with VirtualProtect and a vectored exception
// handler that holds the faulting thread.
#include "../tStalledPage.h"

#include <windows.h>

#include "../tStalledPageState.h"

namespace tovaluTest {

namespace {

void* gHandler = nullptr;
// Stalled pages that live; the handler is installed while there is one.
int gLive = 0;

LONG CALLBACK onFault(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const int place = nStalledPage::holding(reinterpret_cast<const void*>(record.ExceptionInformation[1]));
  if (place < 0) return EXCEPTION_CONTINUE_SEARCH;
  nStalledPage::tPage& stalled = nStalledPage::gPages[place];
  stalled.stalled.store(true);
  while (!stalled.resume.load()) ::Sleep(1);
  DWORD old = 0;
  ::VirtualProtect(stalled.page.load(), stalled.size.load(), PAGE_READWRITE, &old);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

tStalledPage::tStalledPage(const char* text) {
  SYSTEM_INFO system;
  ::GetSystemInfo(&system);
  _size = system.dwPageSize;
  _page = static_cast<char*>(::VirtualAlloc(nullptr, _size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (_page == nullptr) return;
  _place = nStalledPage::take(_page, _size, text);
  if (_place < 0) return;
  if (gLive++ == 0) gHandler = ::AddVectoredExceptionHandler(1, onFault);
  DWORD old = 0;
  ::VirtualProtect(_page, _size, PAGE_NOACCESS, &old);
}

tStalledPage::~tStalledPage() {
  if (_page == nullptr) return;
  DWORD old = 0;
  ::VirtualProtect(_page, _size, PAGE_READWRITE, &old);
  if (_place >= 0 && --gLive == 0) {
    if (gHandler != nullptr) ::RemoveVectoredExceptionHandler(gHandler);
    gHandler = nullptr;
  }
  nStalledPage::give(_place);
  ::VirtualFree(_page, 0, MEM_RELEASE);
}

}  // namespace tovaluTest
