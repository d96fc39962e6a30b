// The process's one control endpoint and its serving thread; the system's part lives in
// control/posix or control/windows. Opening and closing are serialised by the caller
// (controlEndpoint.cpp).
#pragma once

#include "../status/tStatusCodes.h"

namespace nTOVAL100 {

class tControlEndpoint {
 public:
  static constexpr long kStatusFolderRefused = kStatusControlFolderRefused;
  static constexpr long kStatusSystemRefused = kStatusControlSystemRefused;
  // How long one connection may take to deliver its request and take its answer.
  static constexpr int kConnectionTimeoutMs = 1000;
  // How long closing waits for the serving thread to end.
  static constexpr int kCloseWaitMs = 3000;

  // Creates the endpoint and starts serving; 0 or a failure status.
  static tControlEndpoint* open(long& status);
  // Ends serving and removes the endpoint; at process exit (processExit) the system may already
  // have ended the serving thread.
  void close(bool processExit);

  // Closes the process's endpoint, when one is open (the exit-time step and closeControlEndpoint).
  static void closeCurrent(bool processExit);

  // Around a fork: the endpoint is not being opened or closed while the child is made. The
  // child has no serving thread, so its copy counts as closed: the listening socket it inherited
  // is closed there (the parent's socket file stays), and the child may open an endpoint of its own.
  static void holdForFork();
  static void continueAfterFork(bool inChild);

  // What the system's part keeps: sockets or pipes, the serving thread, the frame buffers.
  struct tState;

 private:
  tControlEndpoint() = default;
  ~tControlEndpoint() = default;
  // The system's part: builds _state and starts the serving thread (0 or a failure status, with
  // nothing left behind), and ends it again.
  long _start();
  void _stop(bool processExit);
  tState* _state = nullptr;
};

}  // namespace nTOVAL100
