// A kernel driver outlives the user-mode handles that reach it: once loaded, this module pins
// itself, so an unload does not end it (and its services keep their configuration) until the
// process ends.
#include <windows.h>

namespace {

struct tPinSelf {
  tPinSelf() {
    static const char anchor = 0;
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN, &anchor, &self);
  }
} gPinSelf;

}  // namespace
