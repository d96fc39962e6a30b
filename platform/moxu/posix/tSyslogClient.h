// A client of the system logger: sends lines to its Unix datagram socket (/dev/log unless told
// otherwise) in the form syslog(3) uses, "<15>Dec 24 01:23:45 tag[pid]: text", facility user,
// severity debug, so any logger that reads that socket files them with the program's other logs.
#pragma once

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

  std::string _path;
  bool _usable = false;
  int _socket = -1;
  std::string _pending;
};
