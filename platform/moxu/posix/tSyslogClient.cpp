#include "tSyslogClient.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Facility user (1 << 3) and severity debug (7), as syslog(LOG_DEBUG) sends them.
constexpr int kPriority = (1 << 3) | 7;

// "Dec 24 01:23:45": the local time stamp of the traditional syslog header, in English whatever
// the process's locale is.
void formatTimeStamp(char (&text)[16]) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) std::memset(&local, 0, sizeof local);
  std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
}

}  // namespace

tSyslogClient::tSyslogClient(const char* socketPath) : _path(socketPath != nullptr ? socketPath : "") {
  _usable = !_path.empty() && _path.size() < sizeof(sockaddr_un::sun_path);
}

tSyslogClient::~tSyslogClient() {
  flush();
  if (_socket >= 0) ::close(_socket);
}

void tSyslogClient::write(const char* text) {
  if (text == nullptr) return;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      _send(_pending.data(), _pending.size());
      _pending.clear();
    } else {
      _pending += *p;
      if (_pending.size() == kMaxText) flush();
    }
  }
}

void tSyslogClient::flush() {
  if (_pending.empty()) return;
  _send(_pending.data(), _pending.size());
  _pending.clear();
}

void tSyslogClient::_send(const char* text, std::size_t length) {
  if (!_usable) return;
  char stamp[16];
  formatTimeStamp(stamp);
  char header[128];
  const int headerLength = std::snprintf(header, sizeof header, "<%d>%s %s[%ld]: ", kPriority, stamp,
                                         program_invocation_short_name, static_cast<long>(::getpid()));
  if (headerLength < 0) return;
  std::string message(header, static_cast<std::size_t>(headerLength) < sizeof header
                                  ? static_cast<std::size_t>(headerLength)
                                  : sizeof header - 1);
  message.append(text, length);

  if (!_stream) {
    if (_sendDatagram(message)) return;
    // Without a logger the line is dropped, as syslog(3) drops it; a logger that reads a stream
    // socket instead gets this line and the next ones as records that end with a NUL.
    if (errno != EPROTOTYPE) return;
    ::close(_socket);
    _socket = -1;
    _stream = true;
  }
  message += '\0';
  // Once more on a new connection when the logger has closed the old one (it restarted).
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (_socket < 0 && !_connectStream()) return;
    if (_sendAll(message)) return;
    ::close(_socket);
    _socket = -1;
  }
}

sockaddr_un tSyslogClient::_address() const {
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, _path.c_str(), _path.size() + 1);
  return address;
}

bool tSyslogClient::_sendDatagram(const std::string& message) {
  if (_socket < 0) {
    _socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (_socket < 0) return false;
  }
  // Sent unconnected, so a logger that restarts (and makes its socket anew) gets the next line.
  const sockaddr_un address = _address();
  ssize_t sent;
  do {
    sent = ::sendto(_socket, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address);
  } while (sent < 0 && errno == EINTR);
  return sent >= 0;
}

bool tSyslogClient::_connectStream() {
  _socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (_socket < 0) return false;
  const sockaddr_un address = _address();
  int connected;
  do {
    connected = ::connect(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected < 0 && errno == EINTR);
  if (connected == 0) return true;
  ::close(_socket);
  _socket = -1;
  return false;
}

bool tSyslogClient::_sendAll(const std::string& message) {
  std::size_t done = 0;
  while (done < message.size()) {
    const ssize_t sent = ::send(_socket, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}
