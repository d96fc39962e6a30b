// The control endpoint on Windows: a named pipe, created as the first instance of its name so
// that no other process can take the name (each tail keeps an instance of its own), with a
// security descriptor that admits only the current user, SYSTEM and the administrators. One
// thread serves one connection at a time; it holds a reference to this module, so the module
// stays loaded while the endpoint is open.
#include "../tControlEndpoint.h"

#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <new>

#include "../../support/internal/tDiagnosticOutput.h"
#include "../../platform/moxDiagnostics.h"
#include "../../platform/moxMemory.h"
#include "../tControlAddress.h"
#include "../tControlFrame.h"
#include "../tControlService.h"
#include "../tTailStream.h"
#include "tWindowsPipeIo.h"
#include "tWindowsTails.h"

namespace nTOVAL100 {

constexpr int tControlEndpoint::kConnectionTimeoutMs;
constexpr int tControlEndpoint::kCloseWaitMs;

struct tControlEndpoint::tState {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;  // set by close
  HANDLE io = nullptr;    // the event of the thread's overlapped operations
  HANDLE thread = nullptr;
  HMODULE module = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  char name[tControlAddress::kMaxPath] = {};
  std::uint8_t request[tControlFrame::kMaxPayload];
  std::uint8_t answer[tControlService::kAnswerRoom];
  tWindowsTails tails;
};

namespace {

using tState = tControlEndpoint::tState;

// "D:P(A;;GA;;;<user>)(A;;GA;;;SY)(A;;GA;;;BA)": full access for the current user, the system and
// the administrators, nothing for anyone else, nothing inherited.
PSECURITY_DESCRIPTOR makeSecurity() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  alignas(8) unsigned char buffer[256];
  DWORD length = 0;
  const BOOL known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length);
  CloseHandle(token);
  if (!known) return nullptr;
  char* sid = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) return nullptr;
  char sddl[320];
  const int written = std::snprintf(sddl, sizeof sddl, "D:P(A;;GA;;;%s)(A;;GA;;;SY)(A;;GA;;;BA)", sid);
  LocalFree(sid);
  if (written <= 0 || static_cast<std::size_t>(written) >= sizeof sddl) return nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &security, nullptr)) return nullptr;
  return security;
}

// One instance of the endpoint's pipe; the first one also claims the name.
HANDLE createInstance(tState& state, bool first) {
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, state.security, FALSE};
  const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  const DWORD pipeMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
  HANDLE pipe =
      CreateNamedPipeA(state.name, openMode, pipeMode | PIPE_REJECT_REMOTE_CLIENTS, tWindowsTails::instances(),
                       tControlFrame::kMaxPayload, tControlFrame::kMaxPayload, 0, &attributes);
  if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Systems that do not know the remote-client flag.
    pipe = CreateNamedPipeA(state.name, openMode, pipeMode, tWindowsTails::instances(), tControlFrame::kMaxPayload,
                            tControlFrame::kMaxPayload, 0, &attributes);
  }
  return pipe;
}

void answerOnly(tState& state, std::int32_t result, std::uint64_t deadline) {
  const std::size_t size = tControlService::fail(result, state.answer);
  tWindowsPipeIo::writeFully(state.pipe, state.io, state.stop, state.answer, size, deadline);
}

void serveConnection(tState& state) {
  const std::uint64_t deadline = tWindowsPipeIo::now() + tControlEndpoint::kConnectionTimeoutMs;
  std::uint8_t lengthBytes[tControlFrame::kLengthSize];
  tWindowsPipeIo::tResult read =
      tWindowsPipeIo::readFully(state.pipe, state.io, state.stop, lengthBytes, sizeof lengthBytes, deadline);
  if (read != tWindowsPipeIo::kDone) {
    if (read == tWindowsPipeIo::kLate) answerOnly(state, tControlFrame::kTimeOut, deadline + 100);
    return;
  }
  const std::uint32_t length = tControlFrame::readLength(lengthBytes);
  if (length > tControlFrame::kMaxPayload) {
    answerOnly(state, tControlFrame::kTooLarge, deadline);
    return;
  }
  read = tWindowsPipeIo::readFully(state.pipe, state.io, state.stop, state.request, length, deadline);
  if (read != tWindowsPipeIo::kDone) {
    if (read == tWindowsPipeIo::kLate) answerOnly(state, tControlFrame::kTimeOut, deadline + 100);
    return;
  }
  if (tTailStream::isRequest(state.request, length)) {
    // The tail keeps this instance; a fresh one waits for the next client.
    HANDLE spare = createInstance(state, false);
    if (state.tails.adopt(state.pipe, spare, state.io, deadline)) {
      state.pipe = spare;
      return;
    }
    if (spare != INVALID_HANDLE_VALUE) CloseHandle(spare);
    // Refused: the answer is read before the instance is disconnected, as below.
    std::uint8_t spareByte[1];
    tWindowsPipeIo::readFully(state.pipe, state.io, state.stop, spareByte, sizeof spareByte, deadline);
    return;
  }
  const std::size_t size = tControlService::serve(state.request, length, state.answer);
  const std::uint64_t answerDeadline = tWindowsPipeIo::now() + tControlEndpoint::kConnectionTimeoutMs;
  if (tWindowsPipeIo::writeFully(state.pipe, state.io, state.stop, state.answer, size, answerDeadline) !=
      tWindowsPipeIo::kDone)
    return;
  // Disconnecting drops what the client has not read yet: wait (bounded) until it hangs up.
  std::uint8_t spare[1];
  tWindowsPipeIo::readFully(state.pipe, state.io, state.stop, spare, sizeof spare, answerDeadline);
}

DWORD WINAPI serve(void* argument) {
  tState& state = *static_cast<tState*>(argument);
  HMODULE module = state.module;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = state.io;
    ResetEvent(state.io);
    bool connected = ConnectNamedPipe(state.pipe, &overlapped) != 0;
    if (!connected) {
      const DWORD error = GetLastError();
      if (error == ERROR_PIPE_CONNECTED) {
        connected = true;
      } else if (error == ERROR_IO_PENDING) {
        HANDLE waits[2] = {state.io, state.stop};
        // While tails are attached, their lines are sent between the waits.
        DWORD woken = WAIT_TIMEOUT;
        while ((woken = WaitForMultipleObjects(
                    2, waits, FALSE, state.tails.empty() ? INFINITE : tWindowsTails::kPollMs)) == WAIT_TIMEOUT)
          state.tails.serve();
        DWORD unused = 0;
        if (woken != WAIT_OBJECT_0) {
          CancelIo(state.pipe);
          GetOverlappedResult(state.pipe, &overlapped, &unused, TRUE);
          break;
        }
        connected = GetOverlappedResult(state.pipe, &overlapped, &unused, FALSE) != 0;
      } else if (error != ERROR_NO_DATA) {
        // The pipe is broken for good; wait for the close.
        WaitForSingleObject(state.stop, INFINITE);
        break;
      }
    }
    if (WaitForSingleObject(state.stop, 0) == WAIT_OBJECT_0) break;
    // A tail keeps the instance it came on; the fresh one may have a client already.
    const HANDLE served = state.pipe;
    if (connected) serveConnection(state);
    if (state.pipe == served) DisconnectNamedPipe(state.pipe);
  }
  state.tails.finishAll(false);
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

void release(tState* state) {
  if (state->pipe != INVALID_HANDLE_VALUE) CloseHandle(state->pipe);
  if (state->stop != nullptr) CloseHandle(state->stop);
  if (state->io != nullptr) CloseHandle(state->io);
  if (state->thread != nullptr) CloseHandle(state->thread);
  if (state->security != nullptr) LocalFree(state->security);
  state->~tState();
  _memDelete(state);
}

}  // namespace

long tControlEndpoint::_start() {
  void* memory = _memNewUsingCRT(sizeof(tState), 0, nullptr);
  if (memory == nullptr) return kMoxStatusMemoryNotAvailable;
  tState* state = new (memory) tState;
  auto fail = [state](const char* what) {
    ssprintf("tovalu: control endpoint not opened: %s failed with error %lu\n", what,
             static_cast<unsigned long>(GetLastError()));
    release(state);
    return kStatusSystemRefused;
  };
  if (!tControlAddress::endpoint(tControlAddress::currentProcessId(), state->name, sizeof state->name))
    return fail("naming the pipe");
  state->security = makeSecurity();
  if (state->security == nullptr) return fail("making the security descriptor");
  state->pipe = createInstance(*state, true);
  if (state->pipe == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) {
      // Someone made a pipe of this name first: whatever it is, it is not this process's.
      char line[tControlAddress::kMaxPath + 96];
      std::snprintf(line, sizeof line,
                    "control endpoint not opened: the pipe %s exists already (made by another process)", state->name);
      tDiagnosticOutput::say(line);
      release(state);
      return kStatusFolderRefused;
    }
    return fail("creating the pipe");
  }
  state->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  state->io = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (state->stop == nullptr || state->io == nullptr) return fail("creating its events");
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&serve), &state->module))
    return fail("pinning the module");
  state->thread = CreateThread(nullptr, 0, &serve, state, 0, nullptr);
  if (state->thread == nullptr) {
    FreeLibrary(state->module);
    return fail("starting the serving thread");
  }
  _state = state;
  return 0;
}

void tControlEndpoint::_stop(bool processExit) {
  tState* state = _state;
  // At process exit the system has ended every other thread already: nothing to wait for, and
  // the state the serving thread may have been using is left as it was. The pipe goes with the
  // process; tails the thread was not busy with get their end.
  if (processExit) {
    state->tails.finishAll(true);
    return;
  }
  SetEvent(state->stop);
  if (WaitForSingleObject(state->thread, kCloseWaitMs) == WAIT_OBJECT_0) {
    release(state);
  } else {
    ssprintf("tovalu: the control endpoint's thread did not end in time and was left running\n");
  }
}

}  // namespace nTOVAL100
