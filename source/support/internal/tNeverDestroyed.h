// Storage for a process-wide object that is never destroyed: built in place with the holder, and
// left exactly as it is when the holder goes at exit or unload (no destructor and no other exit
// step runs on it). A thread that reaches it late, at any point of the exit, finds it working.
//
// Which holder to use:
//   tLasting<T>        the object has an exit step of its own (shutDown()) that must run in its
//                      place in the exit order: the trace, the assertion configuration, the
//                      registry. Late callers find it stopped.
//   tNeverDestroyed<T> the object must keep working to the very end and has nothing to stop: a
//                      lock taken at exit, the kernel twin's services (their configuration outlasts
//                      every user-mode instance, like a driver's).
// Never `static T* const x = new T`: the holder needs no allocation, allows constant
// initialisation, and says which of the two the object is. (The file and serial destinations,
// made only once configuration names them, end the same way: their deleteInstance closes them
// at unload and keeps them, never freed.)
#pragma once

#include <utility>

namespace nTOVAL100 {

template <typename T>
class tNeverDestroyed {
 public:
  // Constant initialisation where T's constructor allows it.
  template <typename... tArguments>
  constexpr explicit tNeverDestroyed(tArguments&&... arguments) : _storage(std::forward<tArguments>(arguments)...) {}

  tNeverDestroyed(const tNeverDestroyed&) = delete;
  tNeverDestroyed& operator=(const tNeverDestroyed&) = delete;

  T& get() { return _storage.object; }

 private:
  // A union does not destroy its member.
  union tStorage {
    template <typename... tArguments>
    constexpr explicit tStorage(tArguments&&... arguments) : object(std::forward<tArguments>(arguments)...) {}
    ~tStorage() {}
    T object;
  } _storage;
};

}  // namespace nTOVAL100
