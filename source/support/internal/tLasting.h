// Storage for a process-wide object that threads may still reach while the process ends: the
// object is built in place with the holder, and when the holder is destroyed at exit the object
// is only shut down (its shutDown()), never destroyed. A thread that reaches it
// late finds an object that still works, stopped, instead of freed or half-destroyed memory.
// (tNeverDestroyed.h says when to use which of the two holders.)
#pragma once

#include <type_traits>
#include <utility>

#include "tNeverDestroyed.h"

namespace nTOVAL100 {

// Whether T has the shutDown() that the holder calls at exit.
template <typename T, typename = void>
struct tHasShutDown : std::false_type {};
template <typename T>
struct tHasShutDown<T, std::void_t<decltype(std::declval<T&>().shutDown())>> : std::true_type {};

template <typename T>
class tLasting {
  static_assert(tHasShutDown<T>::value, "an object without shutDown() goes in a tNeverDestroyed");

 public:
  // Constant initialisation where T's constructor allows it.
  template <typename... tArguments>
  constexpr explicit tLasting(tArguments&&... arguments) : _object(std::forward<tArguments>(arguments)...) {}
  ~tLasting() { _object.get().shutDown(); }

  tLasting(const tLasting&) = delete;
  tLasting& operator=(const tLasting&) = delete;

  T& get() { return _object.get(); }

 private:
  tNeverDestroyed<T> _object;
};

}  // namespace nTOVAL100
