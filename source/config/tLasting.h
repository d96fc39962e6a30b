// Storage for a process-wide object that threads may still reach while the process ends: the
// object is built in place with the holder, and when the holder is destroyed at exit the object
// is only shut down (kShutDown, when given), never destroyed. A thread that reaches it late finds
// an object that still works, stopped, instead of freed or half-destroyed memory.
#pragma once

#include <utility>

namespace nTOVAL100 {

template <typename T, void (T::*kShutDown)() = nullptr>
class tLasting {
 public:
  // Constant initialisation where T's constructor allows it.
  template <typename... tArguments>
  constexpr explicit tLasting(tArguments&&... arguments) : _storage(std::forward<tArguments>(arguments)...) {}
  ~tLasting() {
    if constexpr (kShutDown != nullptr) (_storage.object.*kShutDown)();
  }

  tLasting(const tLasting&) = delete;
  tLasting& operator=(const tLasting&) = delete;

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
