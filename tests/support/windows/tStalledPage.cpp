// The stalled page on Windows: a page closed with VirtualProtect and a vectored exception
// handler that holds the faulting thread.
#include "../tStalledPage.h"

#include <windows.h>

#include "../tStalledPageState.h"

namespace tovaluTest {

namespace {

void* gHandler = nullptr;

LONG CALLBACK onFault(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  // For an access violation the second parameter is the address that was touched; faults outside
  // the stalled page go on to the other handlers.
  if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2 ||
      !nStalledPage::holds(reinterpret_cast<const void*>(record.ExceptionInformation[1]))) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  nStalledPage::gStalled.store(true);
  while (!nStalledPage::gResume.load()) ::Sleep(1);
  DWORD old = 0;
  ::VirtualProtect(nStalledPage::gPage.load(), nStalledPage::gSize.load(), PAGE_READWRITE, &old);
  // Runs the faulting instruction again, which now succeeds because the page is open.
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

tStalledPage::tStalledPage(const char* text) {
  SYSTEM_INFO system;
  ::GetSystemInfo(&system);
  _size = system.dwPageSize;
  _page = static_cast<char*>(::VirtualAlloc(nullptr, _size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (_page == nullptr) return;
  // Must come before the page is closed, since it writes the text there.
  nStalledPage::take(_page, _size, text);
  // The 1 puts this handler at the front of the list, ahead of those already registered.
  gHandler = ::AddVectoredExceptionHandler(1, onFault);
  DWORD old = 0;
  ::VirtualProtect(_page, _size, PAGE_NOACCESS, &old);
}

tStalledPage::~tStalledPage() {
  if (_page == nullptr) return;
  // The page is opened before the handler goes, so a late read finds it readable.
  DWORD old = 0;
  ::VirtualProtect(_page, _size, PAGE_READWRITE, &old);
  if (gHandler != nullptr) ::RemoveVectoredExceptionHandler(gHandler);
  gHandler = nullptr;
  nStalledPage::gPage.store(nullptr);
  ::VirtualFree(_page, 0, MEM_RELEASE);
}

}  // namespace tovaluTest
