// A client of the system logger: sends lines to its Unix socket (/dev/log unless told otherwise)
// in the form syslog(3) uses, "<15>Dec 24 01:23:45 tag[pid]: text", facility user, severity debug,
// so any logger that reads that socket files them with the program's other logs. A datagram socket
// gets one message per datagram; a stream socket, one record ending with a NUL per message.
#pragma once

#include <sys/un.h>

#include <cstddef>
#include <string>

class tSyslogClient {
 public:
  // The logger's socket; a path that does not fit a socket address makes every write a no-op.
  explicit tSyslogClient(const char* socketPath);
  ~tSyslogClient();

  tSyslogClient(const tSyslogClient&) = delete;
  tSyslogClient& operator=(const tSyslogClient&) = delete;

  // Takes the next piece of a stream of lines: every completed line becomes one message, without
  // its newline; text after the last newline waits for the rest of its line (a very long line is
  // sent in pieces of kMaxText characters).
  void write(const char* text);
  // Sends the text that still waits for its newline.
  void flush();

  // The longest text of one message; loggers accept at least this much in one datagram.
  static constexpr std::size_t kMaxText = 4096;

 private:
  void _send(const char* text, std::size_t length);
  sockaddr_un _address() const;
  // Each false on failure, errno telling why.
  bool _sendDatagram(const std::string& message);
  bool _connectStream();
  bool _sendAll(const std::string& message);

  std::string _path;
  bool _usable = false;
  bool _stream = false;  // the logger's socket is a stream socket
  int _socket = -1;
  std::string _pending;
};
