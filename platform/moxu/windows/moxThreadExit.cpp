// Calls at thread exit on Windows: one fiber-local slot whose callback runs the calling thread's
// registrations when the thread ends.
#include <windows.h>

#include <cstdlib>

#include "../../../source/platform/tThreadUtility.h"

namespace {

struct tRegistration {
  void (*callback)(void*);
  void* argument;
  tRegistration* next;
};

VOID WINAPI runRegistrations(PVOID first) {
  for (auto* r = static_cast<tRegistration*>(first); r != nullptr;) {
    tRegistration* const next = r->next;
    r->callback(r->argument);
    std::free(r);
    r = next;
  }
}

}  // namespace

bool tThreadUtility::callAtThreadExit(void (*callback)(void*), void* argument) {
  static const DWORD slot = ::FlsAlloc(runRegistrations);
  if (slot == FLS_OUT_OF_INDEXES || callback == nullptr) return false;
  auto* registration = static_cast<tRegistration*>(std::malloc(sizeof(tRegistration)));
  if (registration == nullptr) return false;
  registration->callback = callback;
  registration->argument = argument;
  registration->next = static_cast<tRegistration*>(::FlsGetValue(slot));
  if (!::FlsSetValue(slot, registration)) {
    std::free(registration);
    return false;
  }
  return true;
}
