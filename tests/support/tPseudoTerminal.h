// A pseudo-terminal for tests of the serial port model: the test reads what the port sends from
// the master side; MOXU_SERIAL_DEVICE names the slave side while the object lives.
#pragma once

#include <string>

namespace tovaluTest {

class tPseudoTerminal {
 public:
  tPseudoTerminal();
  ~tPseudoTerminal();
  tPseudoTerminal(const tPseudoTerminal&) = delete;
  tPseudoTerminal& operator=(const tPseudoTerminal&) = delete;

  bool isOpen() const { return _master >= 0; }
  const std::string& slaveName() const { return _slaveName; }
  int master() const { return _master; }

  // Reads what has arrived until count bytes are there or timeoutMs passed without more.
  std::string read(std::size_t count, int timeoutMs = 2000);

 private:
  int _master = -1;
  std::string _slaveName;
  std::string _previousDevice;
  bool _hadPreviousDevice = false;
};

}  // namespace tovaluTest
