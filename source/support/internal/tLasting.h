// Storage for a process-wide object that threads may still reach while the process ends: the
// object is built in place with the holder, and when the holder is destroyed at exit the object
// is only shut down (its shutDown(), when it has one), never destroyed. A thread that reaches it
// late finds an object that still works, stopped, instead of freed or half-destroyed memory.
#pragma once

#include <type_traits>
#include <utility>

namespace nTOVAL100 {

// Whether T has the shutDown() that the holder calls at exit.
template <typename T, typename = void>
struct tHasShutDown : std::false_type {};
template <typename T>
struct tHasShutDown<T, std::void_t<decltype(std::declval<T&>().shutDown())>> : std::true_type {};

template <typename T>
class tLasting {
 public:
  // Constant initialisation where T's constructor allows it.
  template <typename... tArguments>
  constexpr explicit tLasting(tArguments&&... arguments) : _storage(std::forward<tArguments>(arguments)...) {}
  ~tLasting() {
    if constexpr (tHasShutDown<T>::value) _storage.object.shutDown();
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
