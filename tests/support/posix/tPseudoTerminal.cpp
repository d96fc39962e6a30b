/*
 * Opens a pseudo-terminal master and publishes its slave name in MOXU_SERIAL_DEVICE, remembering
 * the earlier value for the destructor to restore. If a step of the opening fails, _master stays
 * -1 and neither constructor nor destructor touches the environment.
 */
#include "../tPseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace tovaluTest {

tPseudoTerminal::tPseudoTerminal() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return;
  const char* name = (::grantpt(master) == 0 && ::unlockpt(master) == 0) ? ::ptsname(master) : nullptr;
  if (name == nullptr) {
    ::close(master);
    return;
  }
  _master = master;
  // ptsname returns a buffer that a later call may overwrite, hence the copy.
  _slaveName = name;
  if (const char* previous = ::getenv("MOXU_SERIAL_DEVICE")) {
    _hadPreviousDevice = true;
    _previousDevice = previous;
  }
  ::setenv("MOXU_SERIAL_DEVICE", _slaveName.c_str(), 1);
}

tPseudoTerminal::~tPseudoTerminal() {
  if (_master < 0) return;
  ::close(_master);
  if (_hadPreviousDevice) {
    ::setenv("MOXU_SERIAL_DEVICE", _previousDevice.c_str(), 1);
  } else {
    ::unsetenv("MOXU_SERIAL_DEVICE");
  }
}

std::string tPseudoTerminal::read(std::size_t count, int timeoutMs) {
  std::string received;
  while (received.size() < count) {
    pollfd entry{_master, POLLIN, 0};
    // The timeout starts afresh for each wait, so the whole read can last longer than timeoutMs.
    if (::poll(&entry, 1, timeoutMs) != 1 || (entry.revents & POLLIN) == 0) break;
    char chunk[256];
    const ssize_t n = ::read(_master, chunk, sizeof chunk);
    if (n <= 0) break;
    // A chunk is kept whole, so the result can exceed count.
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}

}  // namespace tovaluTest
