// The tails a Windows control endpoint serves: pipe instances that asked for the trace's lines,
// kept by the serving thread while it waits for the next client on a fresh instance. Every write
// is overlapped: a client that reads slowly only fills its own buffer. A read is kept pending on
// each, which ends when the client goes away.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "../../trace/tTraceTap.h"

namespace nTOVAL100 {

class tTailStream;

class tWindowsTails {
 public:
  // How often the serving thread looks for new lines while a tail is attached.
  static constexpr DWORD kPollMs = 5;
  // How long the last lines and the end record of every tail may take at close, in all.
  static constexpr DWORD kFinishMs = 250;

  tWindowsTails() = default;
  ~tWindowsTails();
  tWindowsTails(const tWindowsTails&) = delete;
  tWindowsTails& operator=(const tWindowsTails&) = delete;

  bool empty() const { return _count == 0; }
  // Pipe instances the endpoint may have: the one that waits for clients and one per tail.
  static constexpr DWORD instances() { return 1 + tTraceTap::kMaxTails; }

  // Takes over the connected instance pipe, whose client asked for a tail, when a tail can be
  // attached and spare (a fresh instance of the same name) was made; answers the client either
  // way. True: pipe belongs to the tails now, and spare is the endpoint's instance.
  bool adopt(HANDLE pipe, HANDLE spare, HANDLE event, std::uint64_t deadline);
  // Drops the tails whose client went away and sends what waits.
  void serve();
  // Sends each tail's last lines and its end (bounded by kFinishMs) and closes them all. At
  // process exit (the serving thread is gone) only tails it was not busy with, and only their
  // end.
  void finishAll(bool processExit);

 private:
  struct tTail {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    tTailStream* stream = nullptr;
    HANDLE readEvent = nullptr;
    HANDLE writeEvent = nullptr;
    OVERLAPPED read{};
    OVERLAPPED write{};
    std::uint8_t spare[1] = {};
    bool writing = false;
  };
  void _close(tTail& tail);
  // Finishes a write that is done and starts the next; false when the connection is broken.
  static bool _send(tTail& tail);
  // Takes the result of a completed write; starts writing what waits.
  static bool _complete(tTail& tail);
  static bool _start(tTail& tail);

  tTail _tails[tTraceTap::kMaxTails];
  unsigned int _count = 0;
  // Set while the serving thread works on the tails: at process exit their state is then unknown.
  std::atomic<bool> _busy{false};
  struct tBusy {
    explicit tBusy(std::atomic<bool>& busy) : flag(busy) { flag.store(true, std::memory_order_relaxed); }
    ~tBusy() { flag.store(false, std::memory_order_release); }
    std::atomic<bool>& flag;
  };
};

}  // namespace nTOVAL100
