// Calls at thread exit on POSIX: one thread-specific key whose destructor runs the calling
// thread's registrations.
#include <pthread.h>

#include <cstdlib>

#include "../../../source/platform/tThreadUtility.h"

namespace {

// Keeps a linked list of callbacks for each thread under one shared key. callAtThreadExit makes
// the key once and pushes each registration at the head; at thread exit runRegistrations walks
// from there, so the latest registration runs first.
struct tRegistration {
  void (*callback)(void*);
  void* argument;
  tRegistration* next;
};

pthread_key_t gKey;
bool gKeyMade = false;
pthread_once_t gOnce = PTHREAD_ONCE_INIT;

void runRegistrations(void* first) {
  for (auto* r = static_cast<tRegistration*>(first); r != nullptr;) {
    // Read before the callback and the free, since the node is gone afterwards.
    tRegistration* const next = r->next;
    r->callback(r->argument);
    std::free(r);
    r = next;
  }
}

void makeKey() { gKeyMade = ::pthread_key_create(&gKey, runRegistrations) == 0; }

}  // namespace

bool tThreadUtility::callAtThreadExit(void (*callback)(void*), void* argument) {
  ::pthread_once(&gOnce, makeKey);
  if (!gKeyMade || callback == nullptr) return false;
  auto* registration = static_cast<tRegistration*>(std::malloc(sizeof(tRegistration)));
  if (registration == nullptr) return false;
  registration->callback = callback;
  registration->argument = argument;
  registration->next = static_cast<tRegistration*>(::pthread_getspecific(gKey));
  // On failure the key still holds the old head, so only the new node is freed.
  if (::pthread_setspecific(gKey, registration) != 0) {
    std::free(registration);
    return false;
  }
  return true;
}
