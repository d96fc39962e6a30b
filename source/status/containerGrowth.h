// The one place where the status classes learn that a standard container or string could not
// grow: the step runs here, and running out of memory becomes a false result instead of an
// exception leaving the library. A step may call the caller's code (a translator, a converter, a
// reportable of the caller's): any other exception that code throws is the caller's and goes back
// to the caller unchanged.
#pragma once

#include <new>
#include <stdexcept>

namespace nTOVAL100 {

// Runs step (which may grow a std::vector, std::string or std::wstring); false when it ran out of
// memory (std::bad_alloc) or asked for more than the container can hold (std::length_error).
// Every other exception passes through.
template <typename tStep>
bool growContainer(tStep&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace nTOVAL100
