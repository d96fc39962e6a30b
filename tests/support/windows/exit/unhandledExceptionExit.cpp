// Every test program of the Windows build ends with a failing exit code when any of its threads
// dies of an unhandled exception. Without this, Wine's automatic crash debugger ends only the
// faulting thread when it is not the main one, and the program can still return 0.
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI endTheProcess(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  std::fprintf(stderr, "unhandled exception 0x%08lx: the test program ends\n", static_cast<unsigned long>(code));
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

struct tInstall {
  tInstall() { SetUnhandledExceptionFilter(endTheProcess); }
} gInstall;

}  // namespace
